#include "shared_ui/CapsLock.h"

#include <QGuiApplication>
#include <QQmlEngine>

#ifdef ONDEL_HAVE_XKB
#include <X11/XKBlib.h>
#endif

namespace ondel::ui {
namespace {

std::optional<bool> g_override;
bool g_followed = false;

std::optional<bool> FromX11() {
#ifdef ONDEL_HAVE_XKB
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (Display* display = x11->display()) {
            unsigned int state = 0;
            if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) == 0)
                return (state & 1u) != 0;
        }
    }
#endif
    return std::nullopt;
}

}  // namespace

CapsLock* CapsLock::create(QQmlEngine*, QJSEngine*) { return new CapsLock(); }

void CapsLock::SetOverride(std::optional<bool> value) { g_override = value; }
std::optional<bool> CapsLock::Override() { return g_override; }

bool CapsLock::IsOn() {
    if (g_override)
        return *g_override;
    if (auto fromX11 = FromX11())
        return *fromX11;
    return g_followed;
}

void CapsLock::Observe(int key) {
    if (key == Qt::Key_CapsLock)
        g_followed = !g_followed;
}

}  // namespace ondel::ui
