#include "frontends/qt/outcome_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace vexlo {
namespace {

// The status line as a status bar, named by its text as a label is.
class StatusLineAccessible : public QAccessibleWidget {
public:
    explicit StatusLineAccessible(StatusLine* line)
        : QAccessibleWidget(line, QAccessible::StatusBar) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

}  // namespace

OutcomeNotice::OutcomeNotice(QWidget* parent) : QWidget(parent) {
    static const bool installed = (QAccessible::installFactory(&OutcomeAccessibleFactory), true);
    (void)installed;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void OutcomeNotice::Announce(const QString& text) {
    hide();
    setAccessibleName(text);
    show();  // a notification that appears is what a screen reader speaks
}

QAccessibleInterface* OutcomeAccessibleFactory(const QString&, QObject* object) {
    if (auto* line = dynamic_cast<StatusLine*>(object)) return new StatusLineAccessible(line);
    if (auto* notice = dynamic_cast<OutcomeNotice*>(object)) {
        return new QAccessibleWidget(notice, QAccessible::Notification);
    }
    return nullptr;
}

}  // namespace vexlo
