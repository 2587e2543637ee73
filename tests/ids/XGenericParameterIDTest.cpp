#include "ids/XGenericParameterID.h"

#include <gtest/gtest.h>

namespace XGenericParameterIDTestSupport
{
    juce::String usedBytes (const XGenericAttributeList& list)
    {
        return list.XgetCount() == 0 ? juce::String()
                                     : juce::String::toHexString (list.XgetValue (0), (int) list.XgetUsedLength());
    }
}

using XGenericParameterIDTestSupport::usedBytes;

TEST (XGenericParameterIDTest, AttributesSitInSlotsOfFourBytes)
{
    XDSPGenericParameterID id;
    const unsigned char three[] = { 1, 2, 3 };
    id.XaddKeyAttr (three, 3);
    id.XaddKeyAttr (juce::String ("Default"));
    EXPECT_EQ (id.keyAttributes.XgetUsedLength(), 12u);
    EXPECT_EQ (usedBytes (id.keyAttributes), "01 02 03 00 44 65 66 61 75 6c 74 00");

    // A longer first value moves the second one; its position follows.
    const unsigned char five[] = { 9, 9, 9, 9, 9 };
    id.XreplaceKeyAttr (0, five, 5);
    EXPECT_EQ (id.keyAttributes.XgetUsedLength(), 16u);
    juce::String text;
    EXPECT_TRUE (id.XreadKeyAttr (1, text));
    EXPECT_EQ (text, "Default");
    EXPECT_EQ (id.keyAttributes.XgetValue (1) - id.keyAttributes.XgetValue (0), 8);

    // Wrong types and indexes change nothing.
    EXPECT_FALSE (id.XreplaceKeyAttr (0, juce::String ("x")));
    EXPECT_FALSE (id.XreplaceKeyAttr (5, juce::String ("x")));
    EXPECT_FALSE (id.XreadKeyAttr (0, text));
    EXPECT_EQ (text, "Default");
    EXPECT_TRUE (id.XreplaceKeyAttr (1, juce::String ("Hi")));
    EXPECT_EQ (id.keyAttributes.XgetUsedLength(), 12u);

    // An empty text takes no room; a long one grows the buffer in steps of 128 bytes.
    XDeviceGenericParameterID device;
    device.XaddDeviceAttr (juce::String());
    EXPECT_EQ (device.deviceAttributes.XgetSlotLength (0), 0u);
    device.XaddDeviceAttr (juce::String::repeatedString ("x", 300));
    EXPECT_GE (device.deviceAttributes.XgetCapacity(), 304u);
    EXPECT_EQ (device.deviceAttributes.XgetCapacity() % 128, 0u);
    device.XaddDeviceAttr ((unsigned short) 0x1234);
    EXPECT_EQ (device.deviceAttributes.XgetValueLength (2), 2u);
    EXPECT_EQ (device.deviceAttributes.XgetSlotLength (2), 4u);
    device.XaddDeviceAttr (1.5);
    EXPECT_EQ (device.deviceAttributes.XgetType (3), X_DOUBLE);
    EXPECT_EQ (device.deviceAttributes.XgetSlotLength (3), 8u);

    id.XaddDeviceAttr (true);
    id.XclearData();
    EXPECT_EQ (id.keyAttributes.XgetCount(), 0);
    EXPECT_EQ (id.deviceAttributes.XgetCount(), 0);
    EXPECT_EQ (XDeviceGenericParameterID::C_paramTypeName[3], "Unsigend 16 bit Integer");
}
