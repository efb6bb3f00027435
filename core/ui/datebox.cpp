/*
 * Implements the date field: text typed in the user's format is read by `parse`, which takes the
 * order of day, month and year from the format letters. `commit` turns the text into the stored
 * date or refuses it without changing it. `setDate` and `accept` keep the text, the modified flag
 * and `m_date` in step, and `dateChanged` fires only on a real change. Keys step the date only
 * after a successful commit. The calendar popup is built once and reused.
 */
#include "core/ui/datebox.h"

#include "core/dateformats.h"
#include "core/ui/ui.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {

enum class Field
{
    Day,
    Month,
    Year
};

// The order of day, month and year in a format, by where each first appears.
QList<Field> fieldOrder(const QString &format)
{
    // Each of d, M and y is paired with its first position. A missing letter gets the format's
    // length, so it sorts after the others. For example, "MM/dd/yy" yields Month, Day, Year.
    QList<QPair<qsizetype, Field>> found;
    for (const auto &[letter, field] :
         {QPair<QChar, Field>{u'd', Field::Day}, QPair<QChar, Field>{u'M', Field::Month},
          QPair<QChar, Field>{u'y', Field::Year}}) {
        const qsizetype at = format.indexOf(letter);
        found << qMakePair(at < 0 ? format.size() : at, field);
    }
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Field> order;
    for (const auto &item : found)
        order << item.second;
    return order;
}

// The digits of an undivided date ("29021988"), cut by the widths the order gives them.
QStringList splitDigits(const QString &digits, const QList<Field> &order)
{
    // Only 4, 6 or 8 digits can be cut, and any other count gives no parts, which `parse` refuses.
    // Four digits carry no year: the Year field gets width 0 and is skipped. With order Day,
    // Month, Year, "29021988" becomes "29", "02", "1988".
    const qsizetype n = digits.size();
    if (n != 4 && n != 6 && n != 8)
        return {};
    const qsizetype yearWidth = n == 8 ? 4 : n == 6 ? 2 : 0;
    QStringList parts;
    qsizetype at = 0;
    for (Field field : order) {
        const qsizetype width = field == Field::Year ? yearWidth : 2;
        if (width == 0)
            continue;
        parts << digits.mid(at, width);
        at += width;
    }
    return parts;
}

// `parse` never passes 3 digits here, so a longer part is a four-digit year taken as it is. "88"
// gives 1988, "05" or "5" gives 2005.
int fullYear(const QString &digits)
{
    const int value = digits.toInt();
    if (digits.size() > 2)
        return value;
    // Two digits name a year from 1930 to 2029.
    return value < 30 ? 2000 + value : 1900 + value;
}

} // namespace

DateBox::DateBox(Ui *ui, QWidget *parent)
    : QLineEdit(parent), m_ui(ui), m_format(DateFormats::userFormat())
{
    // The trailing arrow opens the same calendar as F4, and `editingFinished` commits whatever was
    // typed.
    QAction *open =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setToolTip(QStringLiteral("Calendar (F4)"));
    connect(open, &QAction::triggered, this, [this] { showCalendar(); });
    connect(this, &QLineEdit::editingFinished, this, &DateBox::commit);
    // Sets the placeholder and minimum width for the starting format.
    setFormat(m_format);
}

void DateBox::setFormat(const QString &format)
{
    m_format = format.isEmpty() ? DateFormats::userFormat() : format;
    setPlaceholderText(m_format);
    // The sample has a two-digit day and month, so it is as wide as any date in the format. "00"
    // adds slack, and the width also leaves room for two small icons and 12 pixels.
    const QString widest = QDate(2026, 12, 28).toString(m_format) + QStringLiteral("00");
    setMinimumWidth(fontMetrics().horizontalAdvance(widest) +
                    2 * style()->pixelMetric(QStyle::PM_SmallIconSize) + 12);
    // An accepted date is shown again in the new format. An empty box keeps its text.
    if (m_date.isValid())
        setText(m_date.toString(m_format));
}

void DateBox::setDate(const QDate &date)
{
    // An invalid date is stored as a null QDate, so the box shows empty text.
    const QDate shown = date.isValid() ? date : QDate();
    setText(shown.isValid() ? shown.toString(m_format) : QString());
    // The text now matches the stored date, so it no longer counts as typed by the user.
    setModified(false);
    accept(shown);
}

void DateBox::accept(const QDate &date)
{
    // Setting the date the box already holds emits nothing.
    if (date == m_date)
        return;
    m_date = date;
    emit dateChanged(m_date);
}

bool DateBox::commit()
{
    // Showing the warning box or moving the focus can end the editing again and call back in here.
    // That inner call returns false instead of warning a second time.
    if (m_committing)
        return false;
    const QString &format = m_format;
    const std::optional<QDate> typed = parse(text(), format, QDate::currentDate().year());
    // Empty text parses to a null QDate, which is accepted only in a box that allows no date.
    if (typed && (typed->isValid() || m_emptyAllowed)) {
        // Accepted text is rewritten in the full format, so "5/3" shows with its year and leading
        // zeros.
        setText(typed->isValid() ? typed->toString(format) : QString());
        setModified(false);
        accept(*typed);
        return true;
    }
    // The typed text is left as it is. The focus comes back and the text is selected, so the next
    // key replaces it.
    m_committing = true;
    const QString refused = refusedText(text(), format);
    if (m_ui) {
        m_ui->message(refused, {}, Ui::Icon::Warning);
    } else {
        setToolTip(refused);
        QToolTip::showText(mapToGlobal(QPoint(0, height())), refused, this);
    }
    setFocus(Qt::OtherFocusReason);
    selectAll();
    m_committing = false;
    return false;
}

std::optional<QDate> DateBox::parse(const QString &text, const QString &format, int thisYear)
{
    const QString trimmed = text.trimmed();
    // Empty or blank text is the null date, not a refusal, and the caller decides whether that is
    // allowed.
    if (trimmed.isEmpty())
        return QDate();
    // Accepts digit groups with one separator (slash, dot, dash or blank) between them, with
    // blanks allowed around it. Letters or a doubled separator such as "12//05" fail here.
    static const QRegularExpression shape(QStringLiteral("^\\d+(?:\\s*[/.\\-\\s]\\s*\\d+)*$"));
    if (!shape.match(trimmed).hasMatch())
        return std::nullopt;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QStringList parts;
    for (auto it = digits.globalMatch(trimmed); it.hasNext();)
        parts << it.next().captured(0);
    const QList<Field> order = fieldOrder(format);
    // A single undivided group is cut by width. Two groups are day and month in format order, with
    // the year taken from `thisYear`. Anything but two or three parts is no date.
    if (parts.size() == 1)
        parts = splitDigits(parts.first(), order);
    QList<Field> fields = order;
    if (parts.size() == 2)
        fields.removeAll(Field::Year);
    else if (parts.size() != 3)
        return std::nullopt;
    int day = 0;
    int month = 0;
    int year = thisYear;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString &part = parts.at(i);
        switch (fields.at(i)) {
        case Field::Day:
            if (part.size() > 2)
                return std::nullopt;
            day = part.toInt();
            break;
        case Field::Month:
            if (part.size() > 2)
                return std::nullopt;
            month = part.toInt();
            break;
        case Field::Year:
            // A three-digit year or one longer than four digits is refused rather than guessed.
            if (part.size() == 3 || part.size() > 4)
                return std::nullopt;
            year = fullYear(part);
            break;
        }
    }
    // Out-of-range values are refused, not rolled over. With "dd.MM.yyyy" and thisYear 2026,
    // "29.2" gives 2026-02-29, which does not exist, so the result is nullopt.
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

QString DateBox::refusedText(const QString &typed, const QString &format)
{
    return QStringLiteral("\"%1\" is not a date. Type an existing date as %2.")
        .arg(typed.trimmed(), format);
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    // Checked before the plain Up and Down keys, so Alt+Down opens the calendar instead of
    // stepping back a day.
    if (event->key() == Qt::Key_F4 || (alt && event->key() == Qt::Key_Down)) {
        showCalendar();
        event->accept();
        return;
    }
    int days = 0;
    int months = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        days = 1;
        break;
    case Qt::Key_Down:
        days = -1;
        break;
    case Qt::Key_PageUp:
        months = 1;
        break;
    case Qt::Key_PageDown:
        months = -1;
        break;
    default:
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // Typed text is committed first, so the step starts from what is shown. A refused text stops
    // the step, and a read-only box never steps.
    if (isReadOnly() || !commit())
        return;
    // An empty box steps from today. A month step from the 31st into a shorter month lands on that
    // month's last day, because QDate::addMonths clamps the day.
    const QDate from = m_date.isValid() ? m_date : QDate::currentDate();
    setDate(from.addDays(days).addMonths(months));
    selectAll();
}

void DateBox::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    // The popup is created on first use and kept as a child of the box.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &date) {
            m_calendar->hide();
            setDate(date);
            setFocus(Qt::PopupFocusReason);
        });
        // A single click acts like a double click or Enter: it picks the date, closes the popup
        // and sets the box.
        connect(m_calendar, &QCalendarWidget::clicked, m_calendar, &QCalendarWidget::activated);
    }
    const std::optional<QDate> typed = parse(text(), m_format, QDate::currentDate().year());
    // The calendar opens on the typed text if it parses to a date. Otherwise it opens on the last
    // accepted date, or on today.
    const QDate start = typed && typed->isValid() ? *typed
                        : m_date.isValid()        ? m_date
                                                  : QDate::currentDate();
    m_calendar->setSelectedDate(start);
    m_calendar->adjustSize();
    // Placed just below the box's lower left corner.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}
