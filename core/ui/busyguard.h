#pragma once

// Shows the busy window for a scope: the outermost guard shows it and hides it when it ends, on
// every path out (an early return included); guards inside it change nothing.

class BusyGuard
{
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

    static bool active();
};
