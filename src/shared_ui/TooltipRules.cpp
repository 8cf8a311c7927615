/*
 * Keeps one tool tip look for the whole process and one QML singleton that reports it; Install
 * swaps the look before it signals, so bindings read the new values.
 */
#include "shared_ui/TooltipRules.h"

#include <QQmlEngine>

namespace ondel::ui {
namespace {

TooltipRules::Look& LookInForce() {
    static TooltipRules::Look look;
    return look;
}

TooltipRules& Instance() {
    static auto* instance = new TooltipRules();
    return *instance;
}

}  // namespace

TooltipRules* TooltipRules::create(QQmlEngine*, QJSEngine*) {
    // Otherwise the QML engine could delete the object that Install still signals through.
    QQmlEngine::setObjectOwnership(&Instance(), QQmlEngine::CppOwnership);
    return &Instance();
}

void TooltipRules::Install(const std::optional<Look>& look) {
    if (look && !(*look == LookInForce())) {
        LookInForce() = *look;
        emit Instance().LookChanged();
    }
}

const TooltipRules::Look& TooltipRules::Current() { return LookInForce(); }

}  // namespace ondel::ui
