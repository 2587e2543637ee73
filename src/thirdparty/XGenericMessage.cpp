#include "thirdparty/XGenericMessage.h"

#include "definitions/XGenericMessageDescription.h"

XGenericMessage::XGenericMessage (const XGenericMessageDescription* messageDescription)
    : description (messageDescription)
{
    const auto count = description != nullptr ? (size_t) description->fields.size() : 0;
    valueOffsets.assign (count, -1);
    valueLengths.assign (count, 0);
    wireLengths.assign (count, 0);
}

XGenericMessage::~XGenericMessage() = default;
