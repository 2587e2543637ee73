#include "services/XOem.h"

int XOem::XcurrentIndex() noexcept
{
    const auto index = (int) C_CurrentOEM;
    return (index >= 0 && index < C_oemCount) ? index : 0;
}
