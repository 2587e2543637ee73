#include "model/logic/XCTLLuaScriptBlock.h"

#include "services/XUtility.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaSandbox.h"

#include <lua.hpp>

const char* const XCTLULUA___CComponent::C_failureStack = "Error : Lua stack error! Stack not empty when starting the script!\n\nScript aborted!";
const char* const XCTLULUA___CComponent::C_failureLoad = "Error : Lua LoadString error detected in Script!\n\nScript aborted!\n";
const char* const XCTLULUA___CComponent::C_failureCall = "Error : Lua pcall error detected in Script!\n\nScript aborted!\n";
const char* const XCTLULUA___CComponent::C_failureResult = "Error : Expecting script to return a table and a debug string!\n";

namespace
{
    /** Holds the drivers' Lua lock for the run when it is free; never waits for it. */
    struct XTryLuaLock
    {
        XTryLuaLock() : held (XLuaDeviceDriverManager::C_luaSingleThreadLock.tryEnter()) {}
        ~XTryLuaLock()
        {
            if (held)
                XLuaDeviceDriverManager::C_luaSingleThreadLock.exit();
        }

        const bool held;
    };
}

XCTLULUA___CComponent::XCTLULUA___CComponent() = default;

XCTLULUA___CComponent::~XCTLULUA___CComponent()
{
    XCTLULUA___CComponent::XcleanupProcessControl();
}

juce::String XCTLULUA___CComponent::XpointName (int index, QueltoIOType type)
{
    return juce::String (index + 1) + (type == 17 ? "_Logic" : type == 18 ? "_Numeric" : "_Binary");
}

QueltoIOType XCTLULUA___CComponent::xinputType (int k) const noexcept
{
    return k < pointCounts[0] ? 17 : k < pointCounts[0] + pointCounts[1] ? 18 : 19;
}

QueltoIOType XCTLULUA___CComponent::xoutputType (int k) const noexcept
{
    return k < pointCounts[3] ? 17 : k < pointCounts[3] + pointCounts[4] ? 18 : 19;
}

void XCTLULUA___CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);

    // The counts never describe more points than the table holds.
    for (int direction = 0; direction < 2; ++direction)
    {
        const auto* counts = direction == 0 ? userInputCounts : userOutputCounts;
        int room = direction == 0 ? XgetTableInputCount() : XgetTableOutputCount();

        for (int t = 0; t < 3; ++t)
        {
            const int count = juce::jlimit (0, room, counts[17 + t]);
            pointCounts[direction * 3 + t] = count;
            room -= count;
        }
    }

    const int inputs = pointCounts[0] + pointCounts[1] + pointCounts[2];
    const int outputs = pointCounts[3] + pointCounts[4] + pointCounts[5];

    for (int k = 0; k < inputs; ++k)
    {
        inputNames.add (XpointName (k, xinputType (k)));
        lastInputs.push_back (xinputType (k) == 17 ? juce::var (false) : xinputType (k) == 18 ? juce::var (0.0) : juce::var (juce::MemoryBlock()));
    }

    for (int k = 0; k < outputs; ++k)
    {
        outputNames.add (XpointName (k, xoutputType (k)));
        lastOutputs.push_back (xoutputType (k) == 17 ? juce::var (false) : xoutputType (k) == 18 ? juce::var (0.0) : juce::var (juce::MemoryBlock()));
    }

    errorTarget = xtarget (9, 255, 1);
    debugTarget = xtarget (9, 255, 2);
    scriptText = XUtility::XreplaceEscapedCRtoStringCR (xstartValue (0, 255, 0).toString());
    scriptError = false;
    lastDebugText = {};
    sandboxName = XgetModuleDefinitionName() + " " + juce::String (componentID) + " print";
    sandbox = std::make_unique<XLuaSandbox> (sandboxName);
    initialised = true;
    xsetUpdatePending();
}

void XCTLULUA___CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    lastInputs.clear();
    lastOutputs.clear();
    std::fill (std::begin (pointCounts), std::end (pointCounts), 0);
    scriptText = {};
    lastDebugText = {};
    scriptError = false;
    inputNames.clear();
    outputNames.clear();
    initialised = false;
    sandbox.reset();
}

void XCTLULUA___CComponent::xgetStringFromStack (lua_State* L, juce::String& text)
{
    XLuaSandbox::XgetValueText (L, -1, text);
    lua_pop (L, 1);
}

void XCTLULUA___CComponent::xfail (const XCTLEvaluation& e, const juce::String& message)
{
    lastDebugText = message;
    scriptError = true;
    e.Xappend (&errorTarget, XUtility::C_string1);
    e.Xappend (&debugTarget, message);
    xendRun();
}

void XCTLULUA___CComponent::xendRun()
{
    if (sandbox == nullptr)
        return;

    if (sandbox->XgetState() != nullptr)
        lua_settop (sandbox->XgetState(), 0);

    // A state that reached a limit may hold what it filled in its globals: the next run
    // starts with a fresh one, and the memory goes back to the other scripts now.
    if (sandbox->XgetState() == nullptr || sandbox->XhitMemoryLimit() || sandbox->XhitTimeLimit())
        sandbox.reset();
}

int XCTLULUA___CComponent::xrunProtected (lua_State* L)
{
    // Arguments: the loaded chunk and the block. Everything that can raise an error in the
    // state (a full memory, a metamethod) happens here, inside the protected call.
    auto& block = *static_cast<XCTLULUA___CComponent*> (lua_touserdata (L, 2));
    lua_settop (L, 1);
    lua_createtable (L, 0, (int) block.lastInputs.size());

    for (int k = 0; k < (int) block.lastInputs.size(); ++k)
    {
        const auto& value = block.lastInputs[(size_t) k];

        switch (block.xinputType (k))
        {
            case 17: lua_pushboolean (L, (bool) value ? 1 : 0); break;
            case 18: lua_pushnumber (L, (double) value); break;
            default:
            {
                const auto* bytes = value.getBinaryData();
                lua_pushlstring (L, bytes != nullptr ? static_cast<const char*> (bytes->getData()) : "", bytes != nullptr ? bytes->getSize() : 0);
                break;
            }
        }

        lua_setfield (L, -2, block.inputNames.getReference (k).toRawUTF8());
    }

    lua_call (L, 1, 2);

    // Results: the table, the debug message as text, then each output's raw field, so that
    // reading them afterwards neither converts nor calls anything.
    if (lua_gettop (L) != 2)
        block.resultFailure = "Table or debug string not found!";
    else if (! lua_istable (L, 1))
        block.resultFailure = "Table not found!";
    else if (lua_type (L, 2) != LUA_TSTRING && lua_type (L, 2) != LUA_TNUMBER)
        block.resultFailure = "Debug string not found!";

    if (block.resultFailure != nullptr)
        return 0;

    lua_tolstring (L, 2, nullptr);
    const int outputs = juce::jmin ((int) block.lastOutputs.size(), block.XgetTableOutputCount());
    luaL_checkstack (L, outputs, "too many outputs");

    for (int k = 0; k < outputs; ++k)
    {
        lua_pushstring (L, block.outputNames.getReference (k).toRawUTF8());
        lua_rawget (L, 1);
    }

    return lua_gettop (L);
}

void XCTLULUA___CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    bool anyInput = false;

    for (int k = 0; k < (int) lastInputs.size(); ++k)
    {
        const int b = xin (k);

        if (! e.XisChanged (b))
            continue;

        const auto type = xinputType (k);

        if (type == 19)
        {
            const auto* bytes = xasBytes (e.Xvalue (b));

            if (bytes == nullptr)
                continue;

            lastInputs[(size_t) k] = *bytes;
        }
        else
        {
            lastInputs[(size_t) k] = type == 17 ? juce::var (xasLogic (e.Xvalue (b))) : juce::var (xasNumber (e.Xvalue (b)));
        }

        anyInput = true;
    }

    if (! anyInput || ! initialised)
    {
        xfinishEvaluation();
        return;
    }

    const XTryLuaLock luaLock;

    if (sandbox == nullptr)
        sandbox = std::make_unique<XLuaSandbox> (sandboxName);

    auto* L = sandbox->XgetState();

    if (L == nullptr)
        return xfail (e, C_failureCall + sandbox->XgetErrorText (LUA_ERRMEM));

    if (lua_gettop (L) != 0)
        return xfail (e, C_failureStack);

    const auto script = scriptText.toStdString();
    const auto text = script.substr (0, script.find ('\0'));
    const int loaded = sandbox->XloadText (text.c_str(), text.size(), text.c_str());

    if (loaded != LUA_OK)
        return xfail (e, C_failureLoad + sandbox->XgetErrorText (loaded));

    lua_pushcfunction (L, &XCTLULUA___CComponent::xrunProtected);
    lua_insert (L, 1);
    lua_pushlightuserdata (L, this);
    resultFailure = nullptr;
    const int status = sandbox->XprotectedCall (2, LUA_MULTRET);

    if (status != LUA_OK)
        return xfail (e, C_failureCall + sandbox->XgetErrorText (status));

    if (resultFailure != nullptr)
        return xfail (e, juce::String (C_failureResult) + resultFailure);

    juce::String debugText;
    XLuaSandbox::XgetValueText (L, 2, debugText);
    debugText = XUtility::XreplaceEscapedCRtoStringCR (debugText);

    for (int k = 0; k + 3 <= lua_gettop (L); ++k)
    {
        const int slot = k + 3;
        const auto type = xoutputType (k);
        const int luaType = lua_type (L, slot);
        juce::var value;

        if (type == 17 && luaType == LUA_TBOOLEAN)
        {
            value = lua_toboolean (L, slot) != 0;
        }
        else if (type == 18 && luaType == LUA_TNUMBER)
        {
            value = (double) lua_tonumber (L, slot);
        }
        else if (type == 19 && luaType == LUA_TSTRING)
        {
            size_t length = 0;
            const char* bytes = lua_tolstring (L, slot, &length);
            value = juce::MemoryBlock (bytes, length);
        }

        if (value.isVoid())
            continue;

        const auto kind = type == 17 ? XCTLValueKind::logic : type == 18 ? XCTLValueKind::number : XCTLValueKind::bytes;
        const int o = xout (k);

        if (! XCTLValues::XisSame (kind, value, lastOutputs[(size_t) k]) || ! e.XisValid (o))
        {
            lastOutputs[(size_t) k] = value;
            e.Xwrite (o, value);
        }
    }

    xendRun();

    if (scriptError)
    {
        scriptError = false;
        e.Xappend (&errorTarget, XUtility::C_string0);
    }

    if (debugText != lastDebugText)
    {
        lastDebugText = debugText;
        e.Xappend (&debugTarget, debugText);
    }

    xfinishEvaluation();
}

void XCTLULUA___CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    if (parameter != 0 || channel != 255)
        return;

    const juce::ScopedLock lock (blockMutex);
    scriptText = XUtility::XreplaceEscapedCRtoStringCR (valueText);
    xsetUpdatePending();
}
