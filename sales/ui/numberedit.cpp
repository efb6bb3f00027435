#include "sales/ui/numberedit.h"

#include <QKeyEvent>
#include <QValidator>

namespace {

bool allowed(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u',';
}

// Digits and one decimal mark. A comma is what a comma locale's keyboard (and many a keypad's
// decimal key) types for the point; it is taken as the point, since dropping it would turn
// "1,5" into 15.
class DecimalTextValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        input.replace(u',', u'.');
        for (QChar c : input) {
            if (!allowed(c))
                return Invalid;
        }
        return Acceptable;
    }
};

} // namespace

NumberEdit::NumberEdit(QWidget *parent) : NumberEdit(QString(), parent)
{}

NumberEdit::NumberEdit(const QString &text, QWidget *parent) : QLineEdit(text, parent)
{
    // The validator guards pastes, drops and insert(); the key filter below only spares the user
    // the silent refusal of a key the validator would reject anyway.
    setValidator(new DecimalTextValidator(this));
}

void NumberEdit::keyPressEvent(QKeyEvent *event)
{
    const bool command =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    if (!command && !text.isEmpty() && text.at(0).isPrint()) {
        for (QChar c : text) {
            if (!allowed(c)) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}
