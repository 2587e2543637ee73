/*
 * Lua-callable functions through which a driver script updates and reads user-interface values,
 * runs its timer, sleeps and logs. Each one resolves its processor with XfindProcessor and answers
 * false or an empty text when there is none. The two user-interface functions build a parameter
 * address with xmakeParameter and pass it to the processor's listeners; the others work on the
 * processor itself. One value is pushed on each path, matching the 1 returned to Lua as the count
 * of results.
 */
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "ids/XGenericParameterID.h"
#include "services/XLogger.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaDeviceDriverProcessor.h"
#include "thirdparty/XLuaHostFrame.h"

#include <lua.hpp>

using namespace XLuaHostFrame;

namespace
{
    /** The parameter address of one of the driver's user-interface values: the single key is
        the object name, the device is the driver's address. */
    void xmakeParameter (XDSPGenericParameterID& parameter, const XLuaDeviceDriverProcessor& processor,
                         const juce::String& objectName, bool withProtocol)
    {
        XLuaDeviceDriverDefinition::XinitializeLuaDriverParameterIDData (&parameter);
        parameter.XsetDevicePhysicalID (processor.XgetDeviceAddress());

        // An update carries the driver's id as its protocol; a status query leaves the field as
        // the initialisation set it.
        if (withProtocol)
            parameter.PROTOCOL = (juce::int32) processor.XgetDriverID();

        // The object name goes in before the two keys are regenerated, so a field changed after
        // that needs them regenerated again.
        parameter.XreplaceKeyAttr (0, objectName);
        parameter.XregenerateProxyKey();
        parameter.XregenerateParamKey();
    }

    /** The value of argument 3 as text: a string or number gives its text, anything else "". */
    juce::String xvalueText (lua_State* L, int index)
    {
        juce::String text;
        return XgetText (L, index, text) ? text : juce::String();
    }
}

int XLuaDeviceDriverManager::XUIUpdateRequest (lua_State* L)
{
    juce::String objectName;
    int id = 0;

    if (! XgetNumber (L, 1, id) || ! XgetText (L, 2, objectName))
    {
        XpushBoolean (L, false);
        return 1;
    }

    // An unreadable argument 3 does not refuse the call: the listeners then get an empty text as
    // the new value.
    const auto valueText = xvalueText (L, 3);
    auto* processor = XfindProcessor (L, id);

    if (processor == nullptr)
    {
        XpushBoolean (L, false);
        return 1;
    }

    XDSPGenericParameterID parameter;
    xmakeParameter (parameter, *processor, objectName, true);
    juce::var value (valueText);
    XDSPProxy* proxy = nullptr;

    processor->XcallListeners ([&] (XLuaDeviceDriverListener& listener)
    {
        XDSPProxy* answer = nullptr;
        listener.XLuaDeviceDriverDataUpdated (&parameter, value, true, answer);

        // The first answer is remembered and handed over after the loop, later ones at once. With
        // answers null, P, P, the second P goes to XkeepProxy here and the first one below.
        if (answer != nullptr && proxy == nullptr)
            proxy = answer;
        else if (answer != nullptr)
            processor->XkeepProxy (answer);   // already kept: gives the extra use back
    });

    processor->XkeepProxy (proxy);
    // True says that the driver was found and its listeners were called, not that one of them
    // answered.
    XpushBoolean (L, true);
    return 1;
}

int XLuaDeviceDriverManager::XUIGetStatus (lua_State* L)
{
    juce::String objectName;
    int id = 0;
    XLuaDeviceDriverProcessor* processor = nullptr;

    // The processor is looked up last, since the id has to be read first; the assignment inside
    // the condition also serves the code below.
    if (! XgetNumber (L, 1, id) || ! XgetText (L, 2, objectName) || (processor = XfindProcessor (L, id)) == nullptr)
    {
        XpushText (L, {});
        return 1;
    }

    XDSPGenericParameterID parameter;
    xmakeParameter (parameter, *processor, objectName, false);
    // One var goes to the listeners in turn, so if several fill it, the script gets what the last
    // one wrote.
    juce::var value;

    processor->XcallListeners ([&] (XLuaDeviceDriverListener& listener)
    {
        listener.XLuaDeviceDriverDataGetState (&parameter, value);
    });

    XpushText (L, value.isVoid() ? juce::String() : value.toString());
    return 1;
}

int XLuaDeviceDriverManager::XStartTimer (lua_State* L)
{
    int id = 0, interval = 0;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! XgetNumber (L, 1, id) || ! XgetNumber (L, 2, interval) || (processor = XfindProcessor (L, id)) == nullptr)
    {
        XpushBoolean (L, false);
        return 1;
    }

    // Both refused ranges are logged and answered with true, so true alone does not tell the
    // script that a timer runs. An interval equal to the minimum is accepted.
    if (interval < 0)
    {
        processor->XZidadidLog ("*** Warning *** XStartTimer called with negative interval. Ignored!");
        XpushBoolean (L, true);
        return 1;
    }

    if (interval < XLuaDeviceDriverProcessor::C_minimumTimerInterval)
    {
        processor->XZidadidLog ("*** Warning *** XStartTimer inteval cannot be smaller than min interval : "
                                + juce::String (XLuaDeviceDriverProcessor::C_minimumTimerInterval) + ". Timer ignored!");
        XpushBoolean (L, true);
        return 1;
    }

    // A timer that cannot be started (the driver is being removed) answers false.
    XpushBoolean (L, processor->XsetTimer (interval));
    return 1;
}

int XLuaDeviceDriverManager::XStopTimer (lua_State* L)
{
    auto* processor = XfindProcessor (L);

    if (processor != nullptr)
        processor->XsetTimer (0);

    // The answer depends on the driver being found, not on whether a timer was running.
    XpushBoolean (L, processor != nullptr);
    return 1;
}

int XLuaDeviceDriverManager::XSleep (lua_State* L)
{
    int id = 0, duration = 0;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! XgetNumber (L, 1, id) || ! XgetNumber (L, 2, duration) || (processor = XfindProcessor (L, id)) == nullptr)
    {
        XpushBoolean (L, false);
        return 1;
    }

    {
        // The sleep does not count against the script's time limit, and ends when the
        // driver is removed.
        const XLuaSandbox::XHostTime hostTime (L);
        // Must stay in the scope of hostTime: while that lives the time limit is not checked, and
        // its destructor moves a running deadline on by the processor time spent here.
        processor->XsleepFor (duration);
    }

    XpushBoolean (L, true);
    return 1;
}

int XLuaDeviceDriverManager::XZidadidLog (lua_State* L)
{
    juce::String text;
    int id = 0;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! XgetNumber (L, 1, id) || ! XgetText (L, 2, text) || (processor = XfindProcessor (L, id)) == nullptr)
    {
        XpushBoolean (L, false);
        return 1;
    }

    // The two switches are independent: with both on the text is written twice, with both off
    // nowhere, and the script gets true either way.
    if (C_debugMode)
        processor->XZidadidLog (text);

    if (C_queltoDarevivoLogMode)
        XLogger::Xlog (XLOG_ERROR, "Lua Log : " + XLogger::XoutsideText (text));

    XpushBoolean (L, true);
    return 1;
}
