// An error the user can mend, such as a text the database cannot store: the
// handler of unhandled errors (base/appexception.h) shows its text and the
// program goes on, the window that raised it open with its values. Mixed into
// an exception class.
#pragma once

#include <QString>

class UserRefusal {
public:
    virtual ~UserRefusal() = default;
    virtual QString refusalText() const = 0;
};
