/*
 * Builds the program's single set of openers on the first call.
 */
#include "lists/openers.h"

Openers &Open()
{
    static Openers openers;
    return openers;
}
