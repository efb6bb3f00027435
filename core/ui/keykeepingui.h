#pragma once

// A Ui for a window that takes scanned codes into one box: while one of its message boxes or
// questions is up, the keys that arrive (a scanner's next code, typed-ahead keys) are kept from
// the box and, once it has closed (the last of boxes that follow one another), handed to the code
// box once, in the order they came. The box only closes by a click or by a key pressed on it
// after it appeared: Enter, Space or Escape (and Tab and the arrows to move between its buttons),
// where Enter and Space count only when they do not end a code typed meanwhile. Everything else
// goes to the Ui it wraps unchanged.
// User-interface thread only.

#include "core/ui/ui.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

class QKeyEvent;
class QWidget;

class KeyKeepingUi : public Ui
{
public:
    explicit KeyKeepingUi(Ui &inner);
    ~KeyKeepingUi() override;

    // The code box the kept keys go to; its window is the one whose keys are kept from the boxes.
    void setCodeBox(QWidget *codeBox);
    // Keys kept and not yet handed on (for tests).
    int keptKeys() const { return int(m_kept.size()); }

    // The defaults are the base's: the window calls its boxes through this type.
    void message(const QString &text, const QString &title = {},
                 Icon icon = Icon::Information) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons,
               Icon icon = Icon::Question) override;
    std::optional<QString> inputText(const QString &title, const QString &label,
                                     const QString &initial = {}) override;
    QString openFileName(const QString &caption, const QString &filter,
                         const QString &folder = {}) override;
    QString saveFileName(const QString &caption, const QString &filter,
                         const QString &folder = {}) override;
    QString existingFolder(const QString &caption, const QString &folder) override;
    bool openDocument(const QUrl &url) override;
    void showHelp(const QString &file) override;
    int runModal(QDialog &dialog) override;

private:
    class Keeper;
    friend class Keeper;
    // Runs one box with the keeper on, then hands the kept keys on once control is back.
    template <typename Box> auto keeping(Box &&box);
    void handOn();

    Ui &m_inner;
    QPointer<QWidget> m_codeBox;
    std::unique_ptr<Keeper> m_keeper;
    std::deque<std::unique_ptr<QKeyEvent>> m_kept;
    int m_boxesUp = 0;
    bool m_handingOn = false;
    bool m_handOnQueued = false;
};
