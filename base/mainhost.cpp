/*
 * Keeps the current host and the start flag; a destroyed host clears the pointer only while it is
 * still the registered one.
 */
#include "base/mainhost.h"

namespace {
MainHost *g_host = nullptr;
bool g_formsReady = true;
}

MainHost::~MainHost()
{
    if (g_host == this)
        g_host = nullptr;
}

MainHost *Host()
{
    return g_host;
}

void SetHost(MainHost *host)
{
    g_host = host;
}

bool FormsReady()
{
    return g_formsReady;
}

void SetFormsReady(bool ready)
{
    g_formsReady = ready;
}
