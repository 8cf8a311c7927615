/*
 * Defines the abstract ticket's virtual destructor out of line, with default behaviour.
 */
#include "app/viewmodels/IOneClickTicket.h"

namespace ondel::app {

IOneClickTicket::~IOneClickTicket() = default;

}  // namespace ondel::app
