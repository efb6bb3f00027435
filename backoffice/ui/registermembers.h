#pragma once

class TMainForm;

// The member, price, points and birthday windows of the main menu, and the birthday opener of
// the main window's check.
void registerMembers(TMainForm &form);
