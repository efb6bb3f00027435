#include "sales/ui/numberedit.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

bool allowed(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.';
}

} // namespace

NumberEdit::NumberEdit(QWidget *parent) : NumberEdit(QString(), parent)
{}

NumberEdit::NumberEdit(const QString &text, QWidget *parent) : QLineEdit(text, parent)
{
    // The validator guards pastes, drops and insert(); the key filter below only spares the user
    // the silent refusal of a key the validator would reject anyway.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this));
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
