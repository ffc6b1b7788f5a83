#pragma once

#include <QObject>

class QSocketNotifier;

// A request to terminate (SIGTERM, SIGINT, SIGHUP: a shutdown, a session logout, a service
// manager) ends the event loop as closing the window does, so the host closes its databases
// and leaves no half-open file behind. The signal handler only writes a byte to a socket; the
// event loop does the rest.
class QuitOnTermination : public QObject {
    Q_OBJECT
public:
    explicit QuitOnTermination(QObject *parent = nullptr);

private:
    QSocketNotifier *m_notifier = nullptr;
};
