#pragma once

/** How a 3rd-party protocol reaches its device (the codes of QueltoControlTransportType). */
enum XGenericTransportType : int
{
    X_TRANSPORT_TCP = 0,
    X_TRANSPORT_UDP = 1
};

/** How incoming bytes are cut into messages. */
enum XGenericFrameType : int
{
    X_FRAME_TYPE_NONE = 0,
    X_START_STOP_BYTE = 1,
    X_STOP_BYTE_ONLY = 2,
    X_FIXED_LENGTH = 3,
    X_USE_IP_FRAME = 4,
    X_LENGTH_IN_MESSAGE = 5,
    X_LENGTH_IN_MESSAGE_WITH_START_STOP = 6
};

/** The data type of a message field (FIELD_D_TYPE). */
enum QueltoGenericFieldDataType : int
{
    X_FIELD_BINARY = 0,
    X_FIELD_UINT8 = 10,
    X_FIELD_UINT16 = 11,
    X_FIELD_UINT32 = 12,
    X_FIELD_UINT64 = 13,
    X_FIELD_INT8 = 14,
    X_FIELD_INT16 = 15,
    X_FIELD_INT32 = 16,
    X_FIELD_INT64 = 17,
    X_FIELD_DOUBLE = 18,
    X_FIELD_FLOAT = 19,
    X_FIELD_BOOL_TRUE_FALSE = 20,
    X_FIELD_BOOL_YES_NO = 21,
    X_FIELD_BOOL_ON_OFF = 22,
    X_FIELD_ASCII = 30,
    X_FIELD_QUOTED_ASCII = 31,
    X_FIELD_DOUBLE_QUOTED_ASCII = 32,
    X_FIELD_ASCII_HEX_BYTE = 33,
    X_FIELD_ASCII_DOUBLE = 34,
    X_FIELD_ASCII_INT32 = 35,
    X_FIELD_MV_INT = 40,
    X_FIELD_MV_BYTE = 41,
    X_FIELD_MV_DEVICE_ID = 42,
    X_FIELD_CHECKSUM = 100,
    X_FIELD_UNKNOW_TYPE = 1000
};

/** The checksum kind of a message (CS_TYPE). */
enum QueltoGenericCheckSumType : int
{
    CS_TYPE_SUM = 0,
    CS_TYPE_SUM_PRINTABLE = 1,
    CS_TYPE_CRC16 = 2,
    CS_TYPE_XOR = 3
};
