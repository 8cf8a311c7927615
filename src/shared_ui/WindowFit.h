#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QWindow;

namespace ondel::ui {

// A window size and position that fit the work area of its screen.
class WindowFit {
public:
    struct Fit {
        double Width = 0;
        double Height = 0;
        QPoint Position;  // device pixels
        bool operator==(const Fit&) const = default;
    };

    static Fit Compute(const QRect& workArea, double scaling, double width, double height, double minWidth,
                       double minHeight, double margin);
    static void ApplyToWorkArea(QWindow* window, double width, double height);
};

// The native windows that show a taskbar button, by the shell's own rule.
struct NativeWindowInfo {
    quintptr Hwnd = 0;
    QString Class;
    QString Title;
    bool Visible = false;
    bool ToolWindow = false;
    bool AppWindow = false;
    quintptr Owner = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    QString Aumid;
    bool operator==(const NativeWindowInfo&) const = default;
};

class WindowPolicy {
public:
    static bool HasTaskbarButton(const NativeWindowInfo& w) {
        return w.Visible && (w.AppWindow || (w.Owner == 0 && !w.ToolWindow));
    }
    static QList<NativeWindowInfo> TaskbarButtons(const QList<NativeWindowInfo>& windows);
    static bool IsSingleWindow(const QList<NativeWindowInfo>& windows) { return TaskbarButtons(windows).size() == 1; }
};

}  // namespace ondel::ui
