#pragma once

#include "moxplatform_export.h"

#include <QApplication>

/// A QApplication that catches every exception escaping an event handler and
/// hands it to the application object, so that no exception crosses the event
/// loop. It shows the application object's messages through the dialog service.
class MOXPLATFORM_EXPORT TGuardedApplication : public QApplication
{
    Q_OBJECT
public:
    TGuardedApplication(int &argc, char **argv);
    ~TGuardedApplication() override;
    bool notify(QObject *receiver, QEvent *event) override;
};
