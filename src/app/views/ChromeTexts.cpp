/*
 * Passes the mode and account on to the shared client code, which words the line.
 */
#include "app/views/ChromeTexts.h"

#include "shared/client/UserMenuText.h"

namespace ondel::app {

QString ChromeTexts::accountLine(const QString& mode, const QString& account) { return client::UserMenuText::AccountLine(mode, account); }

}  // namespace ondel::app
