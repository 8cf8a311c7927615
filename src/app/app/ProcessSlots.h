#pragma once

#include <QStringList>

namespace ondel::app {

// The process-wide hooks the application object fills, in one list, so a start that leaves one unset is caught.
class ProcessSlots {
public:
    static const QStringList& All();
    static void Fill(const QString& name);
    static bool IsFilled(const QString& name);
    static QStringList Unset();
};

}  // namespace ondel::app
