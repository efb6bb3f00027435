#pragma once

// The date field of every window: it shows its date in the user's short date format and reads
// what is typed in that format's order of day, month and year, with any of "/", ".", "-" or a
// blank between them (a missing year is this year's; two digits are 1930 to 2029). A date that
// does not exist ("02/31", "29.02.2026") is refused with a message, and the text stays for the
// user to correct; nothing typed is ever turned into another date. A box may allow no date
// (empty text, date() null). Up and Down move a day, Page Up and Page Down a month; F4 or
// Alt+Down opens a calendar.

#include <QDate>
#include <QLineEdit>

#include <optional>

class QCalendarWidget;
class Ui;

class DateBox : public QLineEdit
{
    Q_OBJECT

public:
    // ui shows the refusals; without one they show as the box's tool tip.
    explicit DateBox(Ui *ui, QWidget *parent = nullptr);

    // The last accepted date; null when the box is empty.
    QDate date() const { return m_date; }
    void setDate(const QDate &date);
    // The format shown and read; the user's short date format unless set.
    void setFormat(const QString &format);
    const QString &format() const { return m_format; }
    void setEmptyAllowed(bool allowed) { m_emptyAllowed = allowed; }

    // Takes the typed text: true when it is a date (or empty where allowed), which becomes
    // date(); otherwise says so, keeps the text and takes the focus. Every save path calls it
    // before it reads date(), so a text still being typed is never lost.
    bool commit();

    // The date `text` names when read in the order of `format`, `thisYear` standing in for a
    // missing year; a null QDate for an empty text; nullopt when the text is no date.
    static std::optional<QDate> parse(const QString &text, const QString &format, int thisYear);
    static QString refusedText(const QString &typed, const QString &format);

signals:
    void dateChanged(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void accept(const QDate &date);
    void showCalendar();

    Ui *m_ui = nullptr;
    QString m_format;
    QDate m_date;
    bool m_emptyAllowed = false;
    bool m_committing = false;
    QCalendarWidget *m_calendar = nullptr;
};
