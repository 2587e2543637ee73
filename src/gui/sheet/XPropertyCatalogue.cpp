/*
 * Turns one static table, with a row per property, into the data a property display looks up:
 * columns of group, kind and flags, row heights and widget counts per kind, names, tooltips and
 * twenty option lists. A row carries no ID of its own, so its position is the property ID. Static
 * initialisation builds the columns and counts, while the texts and option lists stay empty until
 * xfillTables runs, which has to happen once because it appends to the lists. A row's list number
 * is the 1-based place of a list in X_OPTION_LISTS, and XgetOptionNames and XgetOptionIDs use it
 * to find the matching texts and IDs.
 */
#include "gui/sheet/XObjectPropertyDisplay.h"

#include "services/XLabelText.h"
#include "services/XTooltips.h"

// The property catalogue: group, editor kind, multi-edit and system-defined flags, label and
// tooltip rows (with the fixed text appended) and the fixed option list of every property.
const std::array<XPropertyCatalogueRow, XObjectPropertyDisplay::C_propertyCount> XObjectPropertyDisplay::C_Catalogue { {
//  group kind  multi  sys  label  +    tooltip +   list
    {  0,  2, true , false, 113, "",  43, "",  0 }, // 0 PROP_ID
    {  0,  0, true , false, 114, "",  44, "",  0 }, // 1 PROP_NAME
    {  0,  0, true , false, 115, "",  45, "",  0 }, // 2 PROP_TYPE
    {  2,  2, true , false, 116, "",  46, "",  0 }, // 3 PROP_X
    {  2,  2, true , false, 117, "",  46, "",  0 }, // 4 PROP_Y
    {  2,  2, true , false, 118, "",  47, "",  0 }, // 5 PROP_WIDTH
    {  2,  2, true , false, 119, "",  47, "",  0 }, // 6 PROP_HEIGHT
    {  3,  4, true , true , 121, "",  48, "",  0 }, // 7 PROP_OBJECT_COLOR
    {  3,  4, true , true , 395, "",  49, "",  0 }, // 8 PROP_BORDER_COLOR
    {  3,  4, true , true , 120, "",  50, "",  0 }, // 9 PROP_TEXT_COLOR
    {  4,  5, true , false, 122, "",  51, "",  0 }, // 10 PROP_NUM_INPUTS
    {  4,  5, true , false, 123, "",  52, "",  0 }, // 11 PROP_NUM_OUTPUTS
    {  5,  5, true , false, 124, "",  53, "",  0 }, // 12 PROP_NUM_BANDS
    { 29,  0, true , false, 131, "",  56, "",  0 }, // 13 PROP_DEVICE_NAME
    { 29,  0, true , false, 130, "",  57, "",  0 }, // 14 PROP_MODULE_NAME
    { 29,  0, true , false, 129, "",  58, "",  0 }, // 15 PROP_PARAMETER
    { 29,  2, true , false, 126, "",  59, "",  0 }, // 16 PROP_MODULE_TYPE
    { 29,  2, true , false, 127, "",  60, "",  0 }, // 17 PROP_CHANNEL_ID
    { 29,  2, true , false, 128, "",  61, "",  0 }, // 18 PROP_AUX_ID
    { 29, 13, false, false, 627, "",  62, "",  0 }, // 19 PROP_CONTROL_LIST
    {  1,  0, true , false, 134, "",  63, "",  0 }, // 20 PROP_MANUFACTURER
    { 30,  0, true , false, 135, "",  64, "",  0 }, // 21 PROP_SCREEN_NAME
    {  3,  5, true , true , 136, "",  65, "",  1 }, // 22 PROP_FONT_SIZE
    { 19,  0, true , false, 138, "",  66, "",  0 }, // 23 PROP_UI_MAX_VALUE
    { 19,  0, true , false, 139, "",  67, "",  0 }, // 24 PROP_UI_MIN_VALUE
    { 19,  0, true , false, 140, "",  68, "",  0 }, // 25 PROP_UI_STEP_SIZE
    { 19,  0, true , false, 141, "",  69, "",  0 }, // 26 PROP_CONTROL_ACTION_VALUE
    { 19,  6, true , false, 141, "",  69, "",  0 }, // 27 PROP_CONTROL_ACTION_OPTION
    { 12,  6, true , true , 780, "", 173, "", 19 }, // 28 PROP_ACT_AS_ACTION_BUTTON
    { 15,  2, true , false, 142, "",  70, "",  0 }, // 29 PROP_LED_THRESHOLD
    { 15,  4, true , true , 143, "",  71, "",  0 }, // 30 PROP_LED_COLOR
    { 31, 11, true , true , 144, "",  72, "",  0 }, // 31 PROP_IMAGE_FILE_NAME
    { 18,  7, true , false, 145, "",  73, "",  0 }, // 32 PROP_INVERT
    { 13,  1, true , false, 146, "",  74, "",  0 }, // 33 PROP_LABEL_TEXT
    { 22,  0, true , false, 147, "",  75, "",  0 }, // 34 PROP_CABLE_ID
    { 21,  0, true , false, 148, "",  76, "",  0 }, // 35 PROP_SOURCE_LABEL
    { 21,  0, true , false, 149, "",  77, "",  0 }, // 36 PROP_DEST_LABEL
    { 21,  0, true , false, 150, "",  78, "",  0 }, // 37 PROP_PROPAGATE_LABEL
    { 22,  0, true , false, 151, "",  79, "",  0 }, // 38 PROP_CABLE_TYPE
    { 22,  0, true , false, 447, "",  80, "",  0 }, // 39 PROP_CABLE_LENGTH
    { 22,  0, true , false, 559, "",  81, "",  0 }, // 40 PROP_CABLE_DESCRIPTION
    { 22,  4, true , true , 796, "", 184, "",  0 }, // 41 PROP_CABLE_COLOR
    {  1,  0, true , false, 152, "",  82, "",  0 }, // 42 PROP_MODEL_PART
    { 23,  5, true , false, 200, "",  83, "",  0 }, // 43 PROP_SAMPLING_RATE
    { 25, 14, true , false, 160, "",  84, "1.",  0 }, // 44 PROP_FIRST_CORE_MIPS
    { 26, 14, true , false, 160, "",  84, "2.",  0 }, // 45 PROP_LAST_CORE_MIPS
    { 25, 14, true , false, 161, "A",  85, "1.",  0 }, // 46 PROP_FIRST_CORE_DATA_MEM_A
    { 26, 14, true , false, 161, "A",  85, "2.",  0 }, // 47 PROP_LAST_CORE_DATA_MEM_A
    { 25, 14, true , false, 161, "B",  85, "1.",  0 }, // 48 PROP_FIRST_CORE_DATA_MEM_B
    { 26, 14, true , false, 161, "B",  85, "2.",  0 }, // 49 PROP_LAST_CORE_DATA_MEM_B
    { 25, 14, true , false, 162, "A",  86, "1.",  0 }, // 50 PROP_FIRST_CORE_PROGRAM_MEM_A
    { 26, 14, true , false, 162, "A",  86, "2.",  0 }, // 51 PROP_LAST_CORE_PROGRAM_MEM_A
    { 25, 14, true , false, 162, "B",  86, "1.",  0 }, // 52 PROP_FIRST_CORE_PROGRAM_MEM_B
    { 26, 14, true , false, 162, "B",  86, "2.",  0 }, // 53 PROP_LAST_CORE_PROGRAM_MEM_B
    { 25, 14, true , false, 722, "A",  86, "1.",  0 }, // 54 PROP_FIRST_CORE_INSTRUCTION_MEM_A
    { 26, 14, true , false, 722, "A",  86, "2.",  0 }, // 55 PROP_LAST_CORE_INSTRUCTION_MEM_A
    { 25, 14, true , false, 722, "B",  86, "1.",  0 }, // 56 PROP_FIRST_CORE_INSTRUCTION_MEM_B
    { 26, 14, true , false, 722, "B",  86, "2.",  0 }, // 57 PROP_LAST_CORE_INSTRUCTION_MEM_B
    { 25, 14, true , false, 163, "",  87, "1.",  0 }, // 58 PROP_FIRST_CORE_EXTERNAL_MEM
    { 26, 14, true , false, 163, "",  87, "2.",  0 }, // 59 PROP_LAST_CORE_EXTERNAL_MEM
    { 24,  2, true , false, 692, "",  92, "",  0 }, // 60 PROP_DSP_CORE
    { 24, 14, true , false, 160, "",  88, "",  0 }, // 61 PROP_MODULE_MIPS
    { 24, 14, true , false, 161, "A",  89, "",  0 }, // 62 PROP_MODULE_DATA_MEM_A
    { 24, 14, true , false, 161, "B",  89, "",  0 }, // 63 PROP_MODULE_DATA_MEM_B
    { 24, 14, true , false, 162, "A",  90, "",  0 }, // 64 PROP_MODULE_PROGRAM_MEM_A
    { 24, 14, true , false, 162, "B",  90, "",  0 }, // 65 PROP_MODULE_PROGRAM_MEM_B
    { 24, 14, true , false, 722, "A",  90, "",  0 }, // 66 PROP_MODULE_INSTRUCTION_MEM_A
    { 24, 14, true , false, 722, "B",  90, "",  0 }, // 67 PROP_MODULE_INSTRUCTION_MEM_B
    { 24, 14, true , false, 163, "",  91, "",  0 }, // 68 PROP_MODULE_EXTERNAL_MEM
    { 28,  0, true , false, 829, "", 191, "",  0 }, // 69 PROP_PANEL_SETTINGS_PASSWORD
    { 28,  0, true , false, 164, "",  93, "",  0 }, // 70 PROP_CONTROL_INTERFACE_PASSWORD
    { 32,  5, true , true , 208, "",  94, "",  8 }, // 71 PROP_LINE_THICKNESS
    { 32,  7, true , false, 399, "",  95, "",  0 }, // 72 PROP_FILL_AREA
    { 20,  0, true , false, 112, "",  96, "",  0 }, // 73 PROP_IO_LABEL
    { 20,  0, true , false, 150, "",  97, "",  0 }, // 74 PROP_IO_PROPAGATE_LABEL
    { 16,  5, true , true , 295, "",  98, "",  2 }, // 75 PROP_METER_NUM_LEDS
    { 16,  4, true , false, 143, "",  99, "",  0 }, // 76 PROP_METER_LED_COLOR
    { 16,  4, true , false, 762, "", 100, "",  0 }, // 77 PROP_METER_LED_OFF_COLOR
    { 14,  1, true , false, 296, "", 101, "",  0 }, // 78 PROP_ON_LABEL
    { 14,  1, true , false, 297, "", 102, "",  0 }, // 79 PROP_OFF_LABEL
    { 14, 11, true , false, 527, "", 103, "",  0 }, // 80 PROP_ON_IMAGE_NAME
    { 14, 11, true , false, 528, "", 104, "",  0 }, // 81 PROP_OFF_IMAGE_NAME
    { 14,  4, true , false, 758, "", 105, "",  0 }, // 82 PROP_OFF_COLOR
    { 30,  1, true , false, 529, "", 106, "",  0 }, // 83 PROP_PAGE_BUTTON_LABEL
    { 30, 11, true , false, 530, "", 107, "",  0 }, // 84 PROP_PAGE_BUTTON_IMAGE_NAME
    { 12,  5, true , true , 531, "", 108, "",  3 }, // 85 PROP_PAGE_BUTTON_TYPE
    { 12,  5, true , true , 322, "", 109, "",  4 }, // 86 PROP_DIAL_TYPE
    { 12,  5, true , true , 324, "", 110, "",  5 }, // 87 PROP_METER_TYPE
    { 12,  5, true , true , 325, "", 111, "",  6 }, // 88 PROP_BUTTON_TYPE
    { 12,  5, true , true , 400, "", 112, "",  7 }, // 89 PROP_LINE_TYPE
    { 19,  0, true , false, 535, "", 113, "",  0 }, // 90 PROP_MAX_VALUE_DISPLAY
    { 19,  0, true , false, 536, "", 114, "",  0 }, // 91 PROP_MIN_VALUE_DISPLAY
    { 19,  0, true , false, 537, "", 115, "",  0 }, // 92 PROP_OPTION_VALUE_DISPLAY
    { 17,  4, true , false, 760, "", 116, "",  0 }, // 93 PROP_KNOB_COLOR
    { 17,  4, true , false, 761, "", 117, "",  0 }, // 94 PROP_RAIL_COLOR
    { 19,  8, true , false, 763, "", 118, "",  0 }, // 95 PROP_SHOW_VALUE_UNIT
    {  7,  5, true , true , 333, "", 119, "", 11 }, // 96 PROP_NUM_ETHERNET_PORTS
    {  7,  5, true , true , 334, "", 120, "",  9 }, // 97 PROP_NUM_RS232_PORTS
    {  7,  5, true , true , 335, "", 121, "",  9 }, // 98 PROP_NUM_RS485_PORTS
    {  7,  5, true , true , 336, "", 122, "",  9 }, // 99 PROP_NUM_POT_PORTS
    {  7,  5, true , true , 984, "", 227, "",  9 }, // 100 PROP_NUM_USB_PORTS
    {  8,  5, true , true , 330, "", 123, "",  9 }, // 101 PROP_AUDIO_INPUTS
    {  9,  5, true , true , 330, "", 124, "",  9 }, // 102 PROP_AUDIO_OUTPUTS
    {  8,  5, true , true , 331, "", 125, "",  9 }, // 103 PROP_LOGIC_INPUTS
    {  9,  5, true , true , 331, "", 126, "",  9 }, // 104 PROP_LOGIC_OUTPUTS
    {  8,  5, true , true , 332, "", 127, "",  9 }, // 105 PROP_CONTROL_INPUTS
    {  9,  5, true , true , 332, "", 128, "",  9 }, // 106 PROP_CONTROL_OUTPUTS
    {  8,  5, true , true , 327, "", 129, "", 10 }, // 107 PROP_DANTE_AUDIO_INPUTS
    {  9,  5, true , true , 327, "", 130, "", 10 }, // 108 PROP_DANTE_AUDIO_OUTPUTS
    {  8,  5, true , true , 339, "", 131, "",  9 }, // 109 PROP_NETWORK_LOGIC_INPUTS
    {  9,  5, true , true , 339, "", 132, "",  9 }, // 110 PROP_NETWORK_LOGIC_OUTPUTS
    {  8,  5, true , true , 340, "", 133, "",  9 }, // 111 PROP_NETWORK_CONTROL_INPUTS
    {  9,  5, true , true , 340, "", 134, "",  9 }, // 112 PROP_NETWORK_CONTROL_OUTPUTS
    { 38,  6, true , false, 693, "", 135, "",  0 }, // 113 PROP_POWER_ON_PRESET
    { 10,  6, true , false, 338, "1", 136, "",  0 }, // 114 PROP_CARD_SLOT_1
    { 10,  6, true , false, 338, "2", 136, "",  0 }, // 115 PROP_CARD_SLOT_2
    { 10,  6, true , false, 338, "3", 136, "",  0 }, // 116 PROP_CARD_SLOT_3
    { 10,  6, true , false, 338, "4", 136, "",  0 }, // 117 PROP_CARD_SLOT_4
    { 10,  6, true , false, 338, "5", 136, "",  0 }, // 118 PROP_CARD_SLOT_5
    { 10,  6, true , false, 338, "6", 136, "",  0 }, // 119 PROP_CARD_SLOT_6
    { 10,  6, true , false, 338, "7", 136, "",  0 }, // 120 PROP_CARD_SLOT_7
    { 10,  6, true , false, 338, "8", 136, "",  0 }, // 121 PROP_CARD_SLOT_8
    { 10,  6, true , false, 338, "9",  -1, "",  0 }, // 122 PROP_CARD_SLOT_9
    { 10,  6, true , false, 338, "10",  -1, "",  0 }, // 123 PROP_CARD_SLOT_10
    { 10,  6, true , false, 338, "11",  -1, "",  0 }, // 124 PROP_CARD_SLOT_11
    { 10,  6, true , false, 338, "12",  -1, "",  0 }, // 125 PROP_CARD_SLOT_12
    { 10,  6, true , false, 338, "13",  -1, "",  0 }, // 126 PROP_CARD_SLOT_13
    { 10,  6, true , false, 338, "14",  -1, "",  0 }, // 127 PROP_CARD_SLOT_14
    { 10,  6, true , false, 338, "15",  -1, "",  0 }, // 128 PROP_CARD_SLOT_15
    { 10,  6, true , false, 338, "16",  -1, "",  0 }, // 129 PROP_CARD_SLOT_16
    { 10,  6, true , false, 338, "17",  -1, "",  0 }, // 130 PROP_CARD_SLOT_17
    { 10,  6, true , false, 338, "18",  -1, "",  0 }, // 131 PROP_CARD_SLOT_18
    { 10,  6, true , false, 338, "19",  -1, "",  0 }, // 132 PROP_CARD_SLOT_19
    { 10,  6, true , false, 338, "20",  -1, "",  0 }, // 133 PROP_CARD_SLOT_20
    { 10,  6, true , false, 338, "21",  -1, "",  0 }, // 134 PROP_CARD_SLOT_21
    { 10,  6, true , false, 338, "22",  -1, "",  0 }, // 135 PROP_CARD_SLOT_22
    { 10,  6, true , false, 338, "23",  -1, "",  0 }, // 136 PROP_CARD_SLOT_23
    { 10,  6, true , false, 338, "24",  -1, "",  0 }, // 137 PROP_CARD_SLOT_24
    { 33,  0, false, false, 559, "", 137, "",  0 }, // 138 PROP_3RD_PARTY_DESCRIPTION
    { 33,  0, true , false, 429, "", 138, "",  0 }, // 139 PROP_DEVICE_IP
    { 33,  2, true , false, 430, "", 139, "",  0 }, // 140 PROP_PORT
    { 33,  5, true , true , 431, "", 140, "", 12 }, // 141 PROP_PROTOCOL
    { 33,  8, true , false, 450, "", 141, "",  0 }, // 142 PROP_KEEP_CONNECTED
    { 33,  8, true , false, 646, "", 142, "",  0 }, // 143 PROP_PERIODIC_READ
    { 19,  5, true , true , 472, "", 143, "", 17 }, // 144 PROP_NUM_DECIMALS
    { 19,  0, true , false, 473, "", 144, "",  0 }, // 145 PROP_DISPLAY_UNIT
    { 33, 12, false, false, 470, "", 145, "",  0 }, // 146 PROP_DETAIL_CONFIG
    { 34,  0, true , false, 539, "", 146, "",  0 }, // 147 PROP_HOME_URL
    { 34,  8, true , false, 540, "", 147, "",  0 }, // 148 PROP_SHOW_MENU_BAR
    { 34,  8, true , false, 542, "", 148, "",  0 }, // 149 PROP_BACK_BUTTON
    { 34,  8, true , false, 543, "", 149, "",  0 }, // 150 PROP_FORWARD_BUTTON
    { 34,  8, true , false, 541, "", 150, "",  0 }, // 151 PROP_RELOAD_BUTTON
    { 28,  8, true , false, 561, "", 151, "",  0 }, // 152 PROP_AUTO_LOGOUT
    { 28,  8, true , false, 562, "", 152, "",  0 }, // 153 PROP_TIMEOUT_LOGOUT
    { 36,  4, true , true , 649, "", 153, "",  0 }, // 154 PROP_BG_COLOR
    { 36, 11, true , false, 650, "", 154, "",  0 }, // 155 PROP_BG_IMAGE
    { 35,  0, false, false, 574, "", 155, "",  0 }, // 156 PROP_DOCUMENT_TITLE
    { 35,  0, false, false, 490, "", 156, "",  0 }, // 157 PROP_DOCUMENT_NUMBER
    { 35,  0, false, false, 572, "", 157, "",  0 }, // 158 PROP_DOCUMENT_DATE
    { 35, 12, false, false, 573, "", 158, "",  0 }, // 159 PROP_DOCUMENT_DETAILS
    { 37,  2, true , false, 653, "", 159, "",  0 }, // 160 PROP_NETWORK_DELAY
    { 41,  8, true , false, 655, "", 160, "",  0 }, // 161 PROP_NON_CONTROLLABLE
    { 10,  6, true , false, 657, "", 161, "",  0 }, // 162 PROP_DANTE_OPTION_CARD
    { 29,  0, true , false, 559, "", 162, "",  0 }, // 163 PROP_CONTROL_DESCRIPTION
    { 17,  8, true , false, 658, "", 163, "",  0 }, // 164 PROP_DISABLE_TEXT_INPUT
    { 39,  6, false, true , 718, "", 164, "", 18 }, // 165 PROP_PROJECT_WEB_INTERFACE
    { 39,  6, false, true , 719, "", 165, "", 18 }, // 166 PROP_PROJECT_SCHEDULER
    { 39,  6, false, true , 720, "", 166, "", 18 }, // 167 PROP_PROJECT_CONTROLLER
    {  6,  5, true , false, 756, "", 167, "",  0 }, // 168 PROP_NUM_GROUPS
    { 19,  0, true , false, 835, "", 189, "",  0 }, // 169 PROP_REMAP_MAX_VALUE
    { 19,  0, true , false, 836, "", 189, "",  0 }, // 170 PROP_REMAP_MIN_VALUE
    { 19,  5, true , true , 472, "", 143, "", 17 }, // 171 PROP_REMAP_NUM_DECIMALS
    { 19,  0, true , false, 473, "", 144, "",  0 }, // 172 PROP_REMAP_DISPLAY_UNIT
    { 28,  0, true , false, 837, "", 190, "",  0 }, // 173 PROP_REMOTE_LOADING_PASSWORD
    { 28,  0, true , false, 976, "", 223, "",  0 }, // 174 PROP_PANEL_MASTER_PASSWORD
    { 28,  5, true , true , 977, "", 224, "", 15 }, // 175 PROP_MASTER_TIMEOUT
    { 14,  2, true , false, 839, "", 192, "",  0 }, // 176 PROP_MIN_ON_HOLD_TIME
    { 14,  2, true , false, 840, "", 193, "",  0 }, // 177 PROP_ON_OFF_REPEAT_TIME
    { 14,  5, true , true , 849, "", 197, "", 14 }, // 178 PROP_WALL_CONTROL_TYPE
    { 14,  5, true , true , 988, "", 229, "", 16 }, // 179 PROP_SLIDER_TIMEOUT
    { 40,  5, true , true , 845, "", 194, "", 13 }, // 180 PROP_FIR_NUM_TAPS
    { 40, 12, false, false, 846, "", 195, "",  0 }, // 181 PROP_FIR_LOAD_COEFFICIENTS
    { 40,  2, false, false, 848, "", 196, "",  0 }, // 182 PROP_FIR_COEFFICIENT_TAPS
    { 14,  8, true , false, 859, "", 201, "",  0 }, // 183 PROP_ADVANCE_MODE_ONLY
    { 11,  5, true , false, 861, "", 204, "",  0 }, // 184 PROP_NUM_DANTE
    { 11,  5, true , false, 862, "", 204, "",  0 }, // 185 PROP_NUM_NETWORK_LOGIC
    { 11,  5, true , false, 863, "", 204, "",  0 }, // 186 PROP_NUM_NETWORK_VOLTAGE
    {  4,  5, true , true , 875, "", 204, "",  9 }, // 187 PROP_NUM_AUDIO_IN
    {  4,  5, true , true , 876, "", 204, "",  9 }, // 188 PROP_NUM_AUDIO_OUT
    {  4,  5, true , true , 877, "", 204, "",  9 }, // 189 PROP_NUM_LOGIC_IN
    {  4,  5, true , true , 878, "", 204, "",  9 }, // 190 PROP_NUM_LOGIC_OUT
    {  4,  5, true , true , 879, "", 204, "",  9 }, // 191 PROP_NUM_VOLTAGE_IN
    {  4,  5, true , true , 880, "", 204, "",  9 }, // 192 PROP_NUM_VOLTAGE_OUT
    {  4,  5, true , true , 877, "", 204, "",  9 }, // 193 PROP_BLOCK_NUM_LOGIC_IN
    {  4,  5, true , true , 878, "", 204, "",  9 }, // 194 PROP_BLOCK_NUM_LOGIC_OUT
    {  4,  5, true , true , 881, "", 204, "",  9 }, // 195 PROP_BLOCK_NUM_NUMERIC_IN
    {  4,  5, true , true , 882, "", 204, "",  9 }, // 196 PROP_BLOCK_NUM_NUMERIC_OUT
    {  4,  5, true , true , 883, "", 204, "",  9 }, // 197 PROP_BLOCK_NUM_BINARY_IN
    {  4,  5, true , true , 884, "", 204, "",  9 }, // 198 PROP_BLOCK_NUM_BINARY_OUT
    { 21,  0, false, false, 886, "", 208, "",  0 }, // 199 PROP_WIRE_TAG_LABEL
    { 28,  8, true , false, 889, "", 209, "",  0 }, // 200 PROP_SHOW_LAUNCHPAD
    { 28,  8, true , false, 890, "", 210, "",  0 }, // 201 PROP_TIMEOUT_HOME
    { 41,  0, false, false, 918, "", 213, "",  0 }, // 202 PROP_LUA_UI_OBJECT_NAME
    { 41, 15, false, false, 919, "", 214, "",  0 }, // 203 PROP_AVAILABLE_UI_NAMES
    { 19,  1, true , false, 953, "",  -1, "",  0 }, // 204 PROP_OVERRIDE_BUTTON_LABEL
    { 13,  8, true , false, 959, "", 222, "",  0 }, // 205 PROP_USE_BITMAP_AS_LABEL
    { 13,  0, true , false, 112, "",  74, "",  0 }, // 206 PROP_LABEL
    { 13, 11, true , true , 144, "",  72, "",  0 }, // 207 PROP_LABEL_IMAGE_FILE_NAME
    { 42, 11, true , true , 144, "",  72, "",  0 }, // 208 PROP_STARTUP_IMAGE_FILE_NAME
    { 28,  2, true , false, 987, "", 228, "",  0 }, // 209 PROP_TIMEOUT_TIME
    { 27, 14, true , false, 989, "", 230, "",  0 }, // 210 PROP_PHANTOM_POWER
    { 40, 12, false, false, 615, "",  -1, "",  0 }, // 211 PROP_MODIFY_CONFIG
    { 15,  6, false, true , 143, "",  -1, "", 20 }, // 212 PROP_TOUCH_LED_COLOR
} };

namespace
{
    // Copies one field of every catalogue row into an array of its own, indexed by property ID
    // like the catalogue. The caller names Value explicitly and passes a callable that picks the
    // field from a row; what it returns must convert to Value.
    template <typename Value, typename Read>
    std::array<Value, XObjectPropertyDisplay::C_propertyCount> catalogueColumn (Read read)
    {
        std::array<Value, XObjectPropertyDisplay::C_propertyCount> column {};

        // Both arrays have C_propertyCount elements, so the one index is in range for each and the
        // column keeps the row order.
        for (size_t i = 0; i < column.size(); ++i)
            column[i] = read (XObjectPropertyDisplay::C_Catalogue[i]);

        return column;
    }

    // Counts how many catalogue rows use each editor kind, so the result is the number of widgets
    // needed to show every property of that kind at once. Kind 7, for example, appears in the rows
    // of PROP_INVERT and PROP_FILL_AREA and gets 2.
    template <typename Row>
    std::array<int, XObjectPropertyDisplay::C_kindCount> widgetCounts (const std::array<Row, XObjectPropertyDisplay::C_propertyCount>& rows)
    {
        // Kinds without a catalogue row (the 64-bit number, date and time boxes) get one widget.
        std::array<int, XObjectPropertyDisplay::C_kindCount> counts {};

        // A kind below 0 or at C_kindCount and above is skipped without a message, which keeps the
        // write inside counts; such a row would get no widget reserved for it.
        for (const auto& row : rows)
            if (juce::isPositiveAndBelow (row.kind, XObjectPropertyDisplay::C_kindCount))
                ++counts[(size_t) row.kind];

        // Taking the larger of the count and 1 means these kinds keep their real count if rows for
        // them are added later. Their count is 0 until then, so the minimum applies.
        for (int kind : { 3, 9, 10 })
            counts[(size_t) kind] = juce::jmax (counts[(size_t) kind], 1);

        return counts;
    }

    /** Appends "None" = 1 and the counts 1..highest as n = n + 1. */
    void fillCountList (juce::StringArray& names, juce::Array<int>& ids, int highest)
    {
        // "None" stands for a count of zero but is stored as 1, which moves every real count up by
        // one. Code that reads a stored ID has to subtract 1: ID 5 means 4. With highest at 0 or
        // less, "None" is the only entry.
        names.add ("None");
        ids.add (1);

        for (int n = 1; n <= highest; ++n)
        {
            // Name and ID are added in the same pass so that index i of one array always belongs
            // to index i of the other.
            names.add (juce::String (n));
            ids.add (n + 1);
        }
    }

    // Appends text and ID pairs to two parallel arrays without clearing them first. The order of
    // the entries becomes the order of the list, while the ID is what identifies a choice, so
    // entries can be rearranged freely but an ID must keep its meaning.
    void fillList (juce::StringArray& names, juce::Array<int>& ids, std::initializer_list<std::pair<const char*, int>> entries)
    {
        for (const auto& [text, id] : entries)
        {
            // juce::String built from a plain char pointer expects 7-bit ASCII, so a text with
            // accented or other special characters needs an explicit UTF-8 conversion instead of a
            // bare literal.
            names.add (text);
            ids.add (id);
        }
    }

    // Label rows of the localised option texts.
    constexpr int disableLabel = 269, enableAsMasterLabel = 721, actAsToggleLabel = 781, actAsActionLabel = 780;
}

// This column and the three after it are defined below C_Catalogue in the same source file, so the
// table is initialised before they read it. Moving them above it would lose that guarantee. The
// values run from 0 to 42 and index C_GroupName.
const std::array<juce::int32, XObjectPropertyDisplay::C_propertyCount> XObjectPropertyDisplay::C_PropertyGroup
    = catalogueColumn<juce::int32> ([] (const XPropertyCatalogueRow& r) { return r.group; });
// The kind is in turn the index into C_kindRowHeight and C_kindWidgetCount, so a new kind needs an
// entry there as well as a larger C_kindCount.
const std::array<juce::int32, XObjectPropertyDisplay::C_propertyCount> XObjectPropertyDisplay::C_PropertyType
    = catalogueColumn<juce::int32> ([] (const XPropertyCatalogueRow& r) { return r.kind; });
// Every row that names an option list has this flag set. The reverse does not hold: some colour
// and image rows, such as PROP_OBJECT_COLOR and PROP_IMAGE_FILE_NAME, set it with list 0, so the
// flag alone does not prove that XgetOptionNames will return a list.
const std::array<bool, XObjectPropertyDisplay::C_propertyCount> XObjectPropertyDisplay::C_SystemDefinedLimits
    = catalogueColumn<bool> ([] (const XPropertyCatalogueRow& r) { return r.systemDefinedLimits; });
// False marks properties that are not to be edited for several objects together, for example
// PROP_WIRE_TAG_LABEL and PROP_DOCUMENT_TITLE.
const std::array<bool, XObjectPropertyDisplay::C_propertyCount> XObjectPropertyDisplay::C_EnableMultipleEdit
    = catalogueColumn<bool> ([] (const XPropertyCatalogueRow& r) { return r.multipleEdit; });

// Indexed by editor kind, not by property ID. Most kinds take 18; the exceptions are kinds 1 and
// 11 with 36, kind 4 with 20, kind 13 with 136 and kind 15 with 500. An element left out at the
// end would silently become 0, giving a row with no height.
const std::array<int, XObjectPropertyDisplay::C_kindCount> XObjectPropertyDisplay::C_kindRowHeight
    { 18, 36, 18, 18, 20, 18, 18, 18, 18, 18, 18, 36, 18, 136, 18, 500 };
// Derived from the catalogue, so adding a row with an existing kind raises the count by itself and
// no number has to be kept in step by hand.
const std::array<int, XObjectPropertyDisplay::C_kindCount> XObjectPropertyDisplay::C_kindWidgetCount
    = widgetCounts (XObjectPropertyDisplay::C_Catalogue);

// Has one element more than there are groups. xfillTables writes the first C_groupCount elements
// only, so the last one stays an empty string there.
juce::String XObjectPropertyDisplay::C_GroupName[C_groupCount + 1];
juce::String XObjectPropertyDisplay::C_PropertyName[C_propertyCount];
juce::String XObjectPropertyDisplay::C_PropertyTooltip[C_propertyCount];
// Starts as false; xfillTables neither reads nor changes it, so keeping track of whether the
// tables are filled is up to the caller.
bool XObjectPropertyDisplay::C_initialized = false;

// Defines the pair of static arrays behind one option list, the texts and the IDs. Pasting the
// prefix C_ in front also makes a valid identifier of 3rdPartyTransport, which could not be one by
// itself because it starts with a digit.
#define X_OPTION_LIST(name) \
    juce::StringArray XObjectPropertyDisplay::C_##name##String; \
    juce::Array<int> XObjectPropertyDisplay::C_##name##ID;
// The order here is data: the position, counted from 1, is the number in the last column of the
// catalogue. fontSize is 1, device64IO is 9 and controlPanelLEDColour is 20. Add new lists at the
// end, since inserting or moving one would make existing rows point to a different list without
// any compile error.
#define X_OPTION_LISTS(X) \
    X (fontSize) X (meterNumLED) X (controlPageButtonType) X (controlDialType) X (controlMeterType) \
    X (controlButtonType) X (controlLineType) X (controlLineThickness) X (device64IO) X (device128IO) \
    X (deviceEthernetIO) X (3rdPartyTransport) X (firNumOfTap) X (wallControlType) \
    X (controlAccessTimeout) X (dorveSliderTimeout) X (numOfDecimal) X (masterEnable) \
    X (miniButtonAction) X (controlPanelLEDColour)
// Expands to the definitions of all the arrays. They start empty, and the list macro itself stays
// defined because the two lookup functions below expand it again.
X_OPTION_LISTS (X_OPTION_LIST)
#undef X_OPTION_LIST

juce::String XObjectPropertyDisplay::C_imageFileExtension { ".png" };

// Gives the texts for a catalogue list number, or nullptr when the number is 0, negative or past
// the last list, so callers must check the result. The pointer refers to a static array and stays
// valid, but that array has no entries before xfillTables has run.
const juce::StringArray* XObjectPropertyDisplay::XgetOptionNames (int list)
{
    int i = 0;
// Each expansion adds one to i before comparing. For list 3 the tests see 1, 2 and 3, and the
// third returns C_controlPageButtonTypeString. Because i is at least 1 at the first test, 0 can
// never match and is free to mean "no list".
#define X_OPTION_NAMES(name) if (++i == list) return &C_##name##String;
    X_OPTION_LISTS (X_OPTION_NAMES)
#undef X_OPTION_NAMES
    return nullptr;
}

// The counterpart of XgetOptionNames, with the same numbering and the same nullptr result. Since
// both expand the same macro, a given number always yields a text array and an ID array that
// belong together.
const juce::Array<int>* XObjectPropertyDisplay::XgetOptionIDs (int list)
{
    int i = 0;
#define X_OPTION_IDS(name) if (++i == list) return &C_##name##ID;
    X_OPTION_LISTS (X_OPTION_IDS)
#undef X_OPTION_IDS
    return nullptr;
}

// Picks out the properties whose value is a password. The catalogue cannot tell them apart,
// because their rows have kind 0 just like PROP_NAME, so a new password property has to be added
// to this test as well as to the table.
bool XObjectPropertyDisplay::XisMaskedProperty (QueltoPropertyID id)
{
    return id == PROP_PANEL_SETTINGS_PASSWORD || id == PROP_CONTROL_INTERFACE_PASSWORD
        || id == PROP_REMOTE_LOADING_PASSWORD || id == PROP_PANEL_MASTER_PASSWORD;
}

// Fills the group names, property names, tooltips and option lists. Names and tooltips are
// assigned and would simply be replaced by a second call, but the option lists are appended to, so
// a second call would double every entry. Label texts are fetched at the moment of the call; a
// later change of the label source does not reach the strings stored here.
void XObjectPropertyDisplay::xfillTables()
{
    // One entry per group, in the order of the group numbers in the catalogue: a label row and a
    // fixed text to append. Groups 25 and 26 share label row 102 and differ only in the suffix,
    // which separates the first core from the last. A row of -1 means there is no label and the
    // suffix is the whole name.
    static const std::pair<int, const char*> groupRows[C_groupCount] {
        { 90, "" }, { 111, "" }, { 91, "" }, { 92, "" }, { 93, "" }, { 94, "" }, { 755, "" }, { 326, "" },
        { 328, "" }, { 329, "" }, { 337, "" }, { 860, "" }, { 323, "" }, { 112, "" }, { 294, "" }, { 95, "" },
        { 293, "" }, { 759, "" }, { 96, "" }, { 98, "" }, { 292, "" }, { 99, "" }, { 100, "" }, { 694, "" },
        { 101, "" }, { 102, " (1st Core)" }, { 102, " (Last Core)" }, { 990, "" }, { 104, "" }, { 106, "" },
        { 109, "" }, { 97, "" }, { 207, "" }, { 427, "" }, { 538, "" }, { 571, "" }, { 648, "" },
        { -1, "SuperUser" }, { 695, "" }, { 717, "" }, { 844, "" }, { 917, "" }, { 961, "" } };

    for (int g = 0; g < C_groupCount; ++g)
    {
        const auto& [row, suffix] = groupRows[g];
        // The row is tested before the lookup so that -1 never reaches XgetLabel. Group 37
        // therefore becomes the empty string plus "SuperUser", while group 25 becomes label 102
        // followed by " (1st Core)".
        C_GroupName[g] = (row >= 0 ? XLabelText::XgetLabel (row) : juce::String()) + suffix;
    }

    // The loop counter serves as property ID, catalogue row and index into both text arrays, which
    // is why the rows must stay in the order of the IDs.
    for (int id = 0; id < C_propertyCount; ++id)
    {
        const auto& row = C_Catalogue[(size_t) id];
        // The suffix is joined on without a space, so any separator has to come from the label
        // text itself. The label row is not tested for -1 as the tooltip row is, so every
        // catalogue row needs a real label row.
        C_PropertyName[id] = XLabelText::XgetLabel (row.labelRow) + row.labelSuffix;
        // A tooltip row of -1, as for PROP_CARD_SLOT_9 to PROP_CARD_SLOT_24, gives an empty
        // tooltip. Elsewhere the suffix lets properties share one text: PROP_FIRST_CORE_MIPS and
        // PROP_LAST_CORE_MIPS both use row 84, ending in "1." and "2.".
        C_PropertyTooltip[id] = row.tooltipRow >= 0 ? XTooltips::XgetTooltip (row.tooltipRow) + row.tooltipSuffix : juce::String();
    }

    // The ID is the font size itself, so no conversion is needed, but a size that is not listed,
    // such as 11, has no entry to select.
    fillList (C_fontSizeString, C_fontSizeID, { { "7", 7 }, { "8", 8 }, { "9", 9 }, { "10", 10 }, { "12", 12 }, { "14", 14 },
                                                { "15", 15 }, { "16", 16 }, { "20", 20 }, { "24", 24 }, { "32", 32 },
                                                { "48", 48 }, { "72", 72 } });
    // As with the font sizes, the ID is the number of LEDs and not a position in the list.
    fillList (C_meterNumLEDString, C_meterNumLEDID, { { "8", 8 }, { "12", 12 }, { "16", 16 }, { "24", 24 }, { "32", 32 } });
    fillList (C_controlPageButtonTypeString, C_controlPageButtonTypeID, { { "Text Label Button", 1 }, { "Image Button", 2 } });
    // The entries are arranged for reading, with related dials next to each other, so the IDs are
    // out of sequence. The first entry has ID 2 and "Round Dial", with ID 1, comes seventh; using
    // the list index in place of the ID would pick the wrong type.
    fillList (C_controlDialTypeString, C_controlDialTypeID,
              { { "Vertical Slider", 2 }, { "Vertical Custom Slider", 9 }, { "Horizontal Slider", 3 },
                { "Horizontal Custom Slider", 10 }, { "Compact Dial", 8 }, { "Text Dial", 4 }, { "Round Dial", 1 },
                { "Custom Round Dial", 11 }, { "Up/Down Dial", 5 }, { "Up/Donn Dial with Scale", 6 },
                { "Option Box", 7 }, { "Radio Button", 12 } });
    fillList (C_controlMeterTypeString, C_controlMeterTypeID,
              { { "Vertical Meter", 1 }, { "Horizontal Meter", 2 }, { "Vertical Peak Meter", 3 }, { "Horizontal Peak Meter", 4 } });
    // Grouped by behaviour: push/action, then toggle, then momentary. This is why IDs 7 and 9 come
    // before 4. A new type should take an unused ID, wherever it is placed in the list.
    fillList (C_controlButtonTypeString, C_controlButtonTypeID,
              { { "Push/Action Button", 1 }, { "Colour Push/Action Button", 2 }, { "Round Colour Push/Action Button", 3 },
                { "Image Push/Action Button", 7 }, { "Custom Push/Action Button", 9 }, { "Toggle Button", 4 },
                { "Colour Toggle Button", 5 }, { "Round Colour Toggle Button", 6 }, { "Image Toggle Button", 8 },
                { "Custom Toggle Button", 10 }, { "Round Colour Momentary ON/OFF Button", 11 },
                { "Image Momentary ON/OFF Button", 12 }, { "Custom Momentary ON/OFF Button", 13 } });
    // The IDs form blocks of four: horizontal, vertical, upward, downward. Inside a block the
    // order is plain, first arrow, second arrow, both arrows. For ID 11, (11 - 1) / 4 is 2, the
    // upward block, and (11 - 1) % 4 is 2, the right arrow.
    fillList (C_controlLineTypeString, C_controlLineTypeID,
              { { "Horizontal line", 1 }, { "Horizontal with left arrow", 2 }, { "Horizontal with right arrow", 3 },
                { "Horizontal with arrows", 4 }, { "Vertical line", 5 }, { "Vertical with up arrow", 6 },
                { "Vertical with down arrow", 7 }, { "Vertical with arrows", 8 }, { "Upward line", 9 },
                { "Upward with left arrow", 10 }, { "Upward with right arrow", 11 }, { "Upward with arrows", 12 },
                { "Downward line", 13 }, { "Downward with left arrow", 14 }, { "Downward with right arrow", 15 },
                { "Downward with arrows", 16 } });

    // Here the ID equals the thickness, and there is no "None" entry. fillCountList would not do,
    // because it stores n as n + 1.
    for (int n = 1; n <= 10; ++n)
    {
        C_controlLineThicknessString.add (juce::String (n));
        C_controlLineThicknessID.add (n);
    }

    // Yields 65 entries with IDs 1 to 65, "None" included. Most port and input/output counts in
    // the catalogue refer to this list as number 9, so changing the limit affects all of them.
    fillCountList (C_device64IOString, C_device64IOID, 64);
    // List 10, which the catalogue uses only for the Dante audio inputs and outputs; it has 129
    // entries.
    fillCountList (C_device128IOString, C_device128IOID, 128);
    fillCountList (C_deviceEthernetIOString, C_deviceEthernetIOID, 8);
    fillList (C_3rdPartyTransportString, C_3rdPartyTransportID, { { "TCP/IP", 1 }, { "UDP/IP", 2 } });
    // The ID is a code and not the number of taps. Multiplying it by 128 works up to ID 6 (768
    // taps) but fails from ID 7, which is 1024 and not 896, so the value has to be looked up.
    fillList (C_firNumOfTapString, C_firNumOfTapID,
              { { "128 Taps", 1 }, { "256 Taps", 2 }, { "384 Taps", 3 }, { "512 Taps", 4 }, { "640 Taps", 5 },
                { "768 Taps", 6 }, { "1024 Taps", 7 }, { "2048 Taps", 8 }, { "3072 Taps", 9 }, { "4096 Taps", 10 } });
    // The momentary button has ID 6 but is shown third, beside the toggle button; position and ID
    // differ from there on.
    fillList (C_wallControlTypeString, C_wallControlTypeID,
              { { "None", 1 }, { "Toggle Button", 2 }, { "Momentary ON/OFF Button", 6 }, { "Action Button", 3 },
                { "Slider", 4 }, { "Selection List", 5 } });
    // Every text names the duration its value holds; 1,200,000 ms is the one that files and
    // units carry between ten minutes and an hour.
    fillList (C_controlAccessTimeoutString, C_controlAccessTimeoutID,
              { { "No timeout", -1 }, { "30 secs", 30000 }, { "1 min", 60000 }, { "3 mins", 180000 },
                { "5 mins", 300000 }, { "10 mins", 600000 }, { "20 mins", 1200000 }, { "1 hour", 3600000 },
                { "3 hours", 10800000 }, { "6 hours", 21600000 }, { "12 hours", 43200000 }, { "24 hours", 86400000 } });
    // In contrast to the access timeout above, these IDs are whole hours: 4 means four hours, not
    // four milliseconds. 99 and -1 are markers for "Default" and "Never" and must not be used as
    // hours.
    fillList (C_dorveSliderTimeoutString, C_dorveSliderTimeoutID,
              { { "Default", 99 }, { "1 hour", 1 }, { "4 hours", 4 }, { "8 hours", 8 }, { "12 hours", 12 }, { "Never", -1 } });
    // The stored ID is one more than the number of decimals: 1 means none and 4 means three. Both
    // PROP_NUM_DECIMALS and PROP_REMAP_NUM_DECIMALS use this list.
    fillCountList (C_numOfDecimalString, C_numOfDecimalID, 3);

    // These two lists take their texts from label rows, so they are built by hand; fillList
    // accepts only fixed character strings. Each text must be followed by its ID to keep the
    // arrays aligned. ID 1 is disabled and 2 is enabled as master, so the IDs cannot be read as a
    // plain 0 or 1 flag.
    C_masterEnableString.add (XLabelText::XgetLabel (disableLabel));
    C_masterEnableID.add (1);
    C_masterEnableString.add (XLabelText::XgetLabel (enableAsMasterLabel));
    C_masterEnableID.add (2);
    // Used by PROP_ACT_AS_ACTION_BUTTON, where ID 1 keeps the toggle behaviour and ID 2 selects
    // the action behaviour.
    C_miniButtonActionString.add (XLabelText::XgetLabel (actAsToggleLabel));
    C_miniButtonActionID.add (1);
    C_miniButtonActionString.add (XLabelText::XgetLabel (actAsActionLabel));
    C_miniButtonActionID.add (2);

    fillList (C_controlPanelLEDColourString, C_controlPanelLEDColourID,
              { { "Red", 1 }, { "Orange", 2 }, { "Yellow", 3 }, { "Green", 4 }, { "Blue", 5 }, { "Purple", 6 },
                { "Amber", 7 }, { "Green", 8 } });
}
