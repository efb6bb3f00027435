#pragma once

// Shows the busy window for a scope: the outermost guard shows it and hides it when it ends, on
// every path out (an early return included); guards inside it change nothing. A box or a modal
// window puts the busy window away while it waits for the user (WidgetUi does), and the work it
// interrupted goes on without one; a guard begun after that shows it again for its own scope.

class BusyGuard
{
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

    static bool active();

private:
    bool m_shows = false;
};
