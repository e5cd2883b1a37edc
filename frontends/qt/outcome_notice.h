// How the end of a run reaches a screen reader on Qt: the status line is a status bar to
// assistive technology, and the outcome is shown in a notification that draws nothing
// (Qt 6.4 has no announcement event; a screen reader speaks a notification when it
// appears, as it does a desktop notification).
#pragma once

#include <QLabel>
#include <QWidget>

class QAccessibleInterface;

namespace vexlo {

class StatusLine : public QLabel {
public:
    using QLabel::QLabel;
};

class OutcomeNotice : public QWidget {
public:
    explicit OutcomeNotice(QWidget* parent);
    // Shows `text` to assistive technology as a new notification.
    void Announce(const QString& text);
    // The run is over for the user too: the next notification is a new one.
    void Withdraw() { hide(); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// Given to QAccessible::installFactory: the interfaces of the two above.
QAccessibleInterface* OutcomeAccessibleFactory(const QString& className, QObject* object);

}  // namespace vexlo
