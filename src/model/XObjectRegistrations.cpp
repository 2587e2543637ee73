#include "model/XObjectFactory.h"
#include "model/XObjectModelRegistration.h"

// One line per subsystem: each registers the classes of the object ID table that it owns.
const std::vector<XObjectRegistrationFunction>& XObjectRegistrations::XgetAll()
{
    static const std::vector<XObjectRegistrationFunction> all {
        XregisterObjectModelObjects,
    };

    return all;
}
