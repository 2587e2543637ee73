/*
 * Replaces string.find, match, gmatch and gsub with a backtracking matcher that counts its work
 * and looks at the sandbox's clock as it goes. The entry functions take subject and pattern as raw
 * pointers, fill an XMatchState and call xmatch from successive subject positions until it returns
 * an end pointer instead of null. xmatch and its helpers call one another for captures and
 * repetitions, sharing that state for bounds, captures, depth and steps. Results reach Lua's stack
 * through xpushCaptures or, in gsub, a buffer. xprepareState must run first, and xrestartState
 * before each matching attempt.
 */
#include "thirdparty/XLuaBoundedLibrary.h"

#include "thirdparty/XLuaSandbox.h"

#include <lua.hpp>

#include <cctype>
#include <cstddef>
#include <cstring>

// Lua 5.3's pattern matcher, step for step (the same classes, captures, anchors, limits and
// error texts), with a step count that looks at the sandbox's clock: a backtracking pattern
// on a long subject ends with the time limit instead of running for minutes.
//
// Errors leave these functions by longjmp, so nothing here owns a resource or has a destructor.

namespace XLuaBoundedPatternsDetail
{
    constexpr int C_maxCaptures = 32;
    // Limits nested xmatch calls, so a pattern cannot exhaust the C stack: 200 nested calls pass
    // and the 201st raises "pattern too complex".
    constexpr int C_maxMatchDepth = 200;
    // Both markers are negative, so they cannot be confused with the length of a finished capture,
    // which is zero or more.
    constexpr ptrdiff_t C_captureUnfinished = -1;
    constexpr ptrdiff_t C_capturePosition = -2;
    constexpr char C_escape = '%';
    constexpr const char* C_specials = "^$*+?.([%-";

    /** Weighted steps between two looks at the clock (a step is a character test). */
    constexpr unsigned C_stepsPerClockCheck = 1u << 14;

    // The state of one search. Entries of capture below level are in use: a length of -1 means
    // still open, -2 a position capture, anything else a finished text. It holds pointers into Lua
    // strings, so those strings must stay reachable for as long as the state is used.
    struct XMatchState
    {
        const char* sourceStart;
        const char* sourceEnd;
        const char* patternEnd;
        lua_State* L;
        const char* functionName;
        unsigned steps;
        int matchDepth;
        unsigned char level;

        struct
        {
            const char* start;
            ptrdiff_t length;
        } capture[C_maxCaptures];
    };

    // The cctype functions and the range tests in sets need values from 0 to 255. Where char is
    // signed, byte 0xE9 would otherwise arrive as -23.
    inline unsigned char xbyte (char c) { return (unsigned char) c; }

    // Adds work to the count and looks at the clock once 16384 has built up, which keeps the cost
    // per character low. The check may leave by an error, so callers must not hold anything that
    // needs releasing.
    void xstep (XMatchState* ms, unsigned weight = 1)
    {
        ms->steps += weight;

        if (ms->steps >= C_stepsPerClockCheck)
        {
            // Reset before the check, because a gmatch state outlives an error raised there.
            ms->steps = 0;
            XLuaSandbox::XcheckTimeLimit (ms->L, ms->functionName);
        }
    }

    const char* xmatch (XMatchState* ms, const char* s, const char* p);

    // Turns the digit of a back-reference into an index: '1' gives 0, while '0' gives -1 and is
    // refused. A capture that is still open is refused too, as in "(a%1)", since it has no length
    // yet.
    int xcheckCapture (XMatchState* ms, int l)
    {
        l -= '1';

        if (l < 0 || l >= ms->level || ms->capture[l].length == C_captureUnfinished)
            return luaL_error (ms->L, "invalid capture index %%%d", l + 1);

        return l;
    }

    // Finds the innermost open capture by searching downwards. In "(a(b)c)" the first ')' closes
    // index 1; the second skips that finished entry and closes index 0. A ')' with nothing open
    // raises the error.
    int xcaptureToClose (XMatchState* ms)
    {
        int level = ms->level;

        for (level--; level >= 0; level--)
            if (ms->capture[level].length == C_captureUnfinished)
                return level;

        return luaL_error (ms->L, "invalid pattern capture");
    }

    // Returns the position just past one single-character item: a plain character, an escape pair
    // or a whole set. For a set, the result minus one is its closing ']', which xmatchBracketClass
    // takes as its end.
    const char* xclassEnd (XMatchState* ms, const char* p)
    {
        switch (*p++)
        {
            case C_escape:
                if (p == ms->patternEnd)
                    luaL_error (ms->L, "malformed pattern (ends with '%%')");

                return p + 1;

            case '[':
                if (*p == '^')
                    p++;

                // The test for ']' comes after one character has been consumed, so a ']' placed
                // first belongs to the set: "[]]" and "[^]]" are both complete.
                do
                {
                    // Look for the closing ']', skipping escapes such as '%]'.
                    if (p == ms->patternEnd)
                        luaL_error (ms->L, "malformed pattern (missing ']')");

                    if (*(p++) == C_escape && p < ms->patternEnd)
                        p++;
                } while (*p != ']');

                return p + 1;

            default:
                return p;
        }
    }

    // Tests c against the letter after a '%'. An upper-case letter inverts the answer, so %D
    // accepts what %d does not. Anything that is not a class letter stands for itself, as in "%.",
    // and returns before the inversion.
    int xmatchClass (int c, int cl)
    {
        int result;

        switch (std::tolower (cl))
        {
            case 'a': result = std::isalpha (c); break;
            case 'c': result = std::iscntrl (c); break;
            case 'd': result = std::isdigit (c); break;
            case 'g': result = std::isgraph (c); break;
            case 'l': result = std::islower (c); break;
            case 'p': result = std::ispunct (c); break;
            case 's': result = std::isspace (c); break;
            case 'u': result = std::isupper (c); break;
            case 'w': result = std::isalnum (c); break;
            case 'x': result = std::isxdigit (c); break;
            case 'z': result = (c == 0); break;
            default: return cl == c;
        }

        if (std::isupper (cl))
            result = ! result;

        return result;
    }

    // Here p is at the '[' and ec at the closing ']'. The variable matches holds the answer for a
    // character found in the set: 1 normally, 0 after '^'. Running out of items returns the
    // opposite.
    int xmatchBracketClass (int c, const char* p, const char* ec)
    {
        int matches = 1;

        if (*(p + 1) == '^')
        {
            matches = 0;
            p++;
        }

        while (++p < ec)
        {
            if (*p == C_escape)
            {
                p++;

                if (xmatchClass (c, xbyte (*p)))
                    return matches;
            }
            else if (*(p + 1) == '-' && p + 2 < ec)
            {
                // In "[a-z]" this moves p from 'a' to 'z', so the two bounds are at p - 2 and p.
                // In "[a-]" the '-' is followed by the end of the set, so the range test fails and
                // '-' counts as an ordinary member.
                p += 2;

                if (xbyte (*(p - 2)) <= c && c <= xbyte (*p))
                    return matches;
            }
            else if (xbyte (*p) == c)
            {
                return matches;
            }
        }

        return ! matches;
    }

    // Tests one subject character against the item from p to ep without moving on. The step is
    // counted even at the subject's end, where nothing matches, not even '.'.
    int xsingleMatch (XMatchState* ms, const char* s, const char* p, const char* ep)
    {
        xstep (ms);

        if (s >= ms->sourceEnd)
            return 0;

        const int c = xbyte (*s);

        switch (*p)
        {
            case '.': return 1;
            case C_escape: return xmatchClass (c, xbyte (*(p + 1)));
            case '[': return xmatchBracketClass (c, p, ep - 1);
            default: return xbyte (*p) == c;
        }
    }

    // Here p is at the two delimiters that follow "%b". For "%b()" on "(a(b)c)d" the depth goes 1,
    // 2, 1, 0 and the result is just before 'd'. Reaching the subject's end with depth left over
    // is a failed match, not an error.
    const char* xmatchBalance (XMatchState* ms, const char* s, const char* p)
    {
        if (p >= ms->patternEnd - 1)
            luaL_error (ms->L, "malformed pattern (missing arguments to '%%b')");

        if (s >= ms->sourceEnd || *s != *p)
            return nullptr;

        const char open = *p, close = *(p + 1);
        int depth = 1;

        while (++s < ms->sourceEnd)
        {
            xstep (ms);

            // The closing delimiter is tested first, so with two equal ones, as in "%b''", the
            // next quote ends the match instead of nesting deeper.
            if (*s == close)
            {
                if (--depth == 0)
                    return s + 1;
            }
            else if (*s == open)
            {
                depth++;
            }
        }

        return nullptr;
    }

    // Greedy repetition: counts how far the item reaches, then gives characters back until the
    // rest of the pattern fits. For "a*ab" on "aaab", i reaches 3, where "ab" fails on 'b'; at i =
    // 2 it matches and the end is offset 4.
    const char* xmaxExpand (XMatchState* ms, const char* s, const char* p, const char* ep)
    {
        ptrdiff_t i = 0;

        while (xsingleMatch (ms, s + i, p, ep))
            i++;

        // Try the rest with the most repetitions first.
        while (i >= 0)
        {
            if (const char* result = xmatch (ms, s + i, ep + 1))
                return result;

            i--;
        }

        return nullptr;
    }

    // Lazy repetition: tries the rest of the pattern before taking another character. "<.->" on
    // "<a><b>" therefore stops at the first '>' and yields "<a>".
    const char* xminExpand (XMatchState* ms, const char* s, const char* p, const char* ep)
    {
        for (;;)
        {
            if (const char* result = xmatch (ms, s, ep + 1))
                return result;

            if (! xsingleMatch (ms, s, p, ep))
                return nullptr;

            s++;
        }
    }

    // Opens a capture and matches the rest of the pattern inside this call, so that a failure can
    // take the capture back. Backtracking callers rely on this: a failed xmatch must leave level
    // as it found it.
    const char* xstartCapture (XMatchState* ms, const char* s, const char* p, ptrdiff_t what)
    {
        const int level = ms->level;

        if (level >= C_maxCaptures)
            luaL_error (ms->L, "too many captures");

        ms->capture[level].start = s;
        ms->capture[level].length = what;
        ms->level = (unsigned char) (level + 1);
        const char* result = xmatch (ms, s, p);

        if (result == nullptr)
            ms->level--;

        return result;
    }

    const char* xendCapture (XMatchState* ms, const char* s, const char* p)
    {
        const int l = xcaptureToClose (ms);
        ms->capture[l].length = s - ms->capture[l].start;
        const char* result = xmatch (ms, s, p);

        // Reopens the capture when the rest fails, so that another try, such as a shorter
        // repetition inside it, can close it at a different place.
        if (result == nullptr)
            ms->capture[l].length = C_captureUnfinished;

        return result;
    }

    // Matches the text of an earlier capture again. A position capture's length of -2 becomes a
    // huge size_t, so the length test fails and it does not match.
    const char* xmatchCapture (XMatchState* ms, const char* s, int l)
    {
        l = xcheckCapture (ms, l);
        const auto length = (size_t) ms->capture[l].length;
        // The comparison costs one step more per 64 bytes: a capture of 6400 bytes counts as 101
        // steps.
        xstep (ms, 1 + (unsigned) (length >> 6));

        if ((size_t) (ms->sourceEnd - s) >= length && std::memcmp (ms->capture[l].start, s, length) == 0)
            return s + length;

        return nullptr;
    }

    // Matches the pattern from p on at s and returns the end of the match, or null. Items that
    // need no later retry loop through "again" in the same frame, so a long literal uses no depth;
    // captures and repetitions recurse. Each normal return gives its depth back at the bottom,
    // while an error skips that, which is why xrestartState sets the depth anew.
    const char* xmatch (XMatchState* ms, const char* s, const char* p)
    {
        if (ms->matchDepth-- == 0)
            luaL_error (ms->L, "pattern too complex");

        xstep (ms);

    again:   // tail calls of the matcher become jumps, as in Lua's own
        if (p != ms->patternEnd)
        {
            switch (*p)
            {
                case '(':
                    s = *(p + 1) == ')' ? xstartCapture (ms, s, p + 2, C_capturePosition)
                                        : xstartCapture (ms, s, p + 1, C_captureUnfinished);
                    break;

                case ')':
                    s = xendCapture (ms, s, p + 1);
                    break;

                case '$':
                    // '$' is an anchor only as the pattern's last character; in "a$b" it is
                    // matched literally.
                    if (p + 1 != ms->patternEnd)
                        goto plain;

                    s = s == ms->sourceEnd ? s : nullptr;
                    break;

                case C_escape:
                    switch (*(p + 1))
                    {
                        case 'b':
                            s = xmatchBalance (ms, s, p + 2);

                            if (s != nullptr)
                            {
                                // Skips "%b" and its two delimiters.
                                p += 4;
                                goto again;
                            }

                            break;

                        case 'f':
                        {
                            p += 2;

                            if (*p != '[')
                                luaL_error (ms->L, "missing '[' after '%%f' in pattern");

                            const char* ep = xclassEnd (ms, p);
                            // The subject's two edges count as a zero byte. "%f[%a]" matches in
                            // "12ab" between '2' and 'a', and "%f[%A]" can match at the very end,
                            // because zero is not a letter.
                            const char previous = s == ms->sourceStart ? '\0' : *(s - 1);
                            const char current = s < ms->sourceEnd ? *s : '\0';

                            if (! xmatchBracketClass (xbyte (previous), p, ep - 1) && xmatchBracketClass (xbyte (current), p, ep - 1))
                            {
                                p = ep;
                                goto again;
                            }

                            s = nullptr;
                            break;
                        }

                        case '0': case '1': case '2': case '3': case '4':
                        case '5': case '6': case '7': case '8': case '9':
                            s = xmatchCapture (ms, s, xbyte (*(p + 1)));

                            if (s != nullptr)
                            {
                                p += 2;
                                goto again;
                            }

                            break;

                        default:
                            goto plain;
                    }

                    break;

                default:
                plain:
                {
                    // A single-character class with an optional repetition suffix.
                    const char* ep = xclassEnd (ms, p);
                    // A zero stands for no suffix. A real zero byte in the pattern takes the same
                    // path and is then matched as the next item.
                    const char suffix = ep < ms->patternEnd ? *ep : '\0';

                    if (! xsingleMatch (ms, s, p, ep))
                    {
                        if (suffix == '*' || suffix == '?' || suffix == '-')
                        {
                            // These suffixes accept zero repetitions, so the item is skipped and
                            // matching goes on at the same s. With '+' or no suffix the match
                            // fails here.
                            p = ep + 1;
                            goto again;
                        }

                        s = nullptr;
                    }
                    else
                    {
                        switch (suffix)
                        {
                            case '?':
                            {
                                // Tries with the character taken first; if the rest then fails,
                                // goes on from the same s without it.
                                if (const char* result = xmatch (ms, s + 1, ep + 1))
                                {
                                    s = result;
                                }
                                else
                                {
                                    p = ep + 1;
                                    goto again;
                                }

                                break;
                            }

                            case '+':
                                // The first repetition has already matched, so expansion starts
                                // one character later and may add none.
                                s = xmaxExpand (ms, s + 1, p, ep);
                                break;

                            case '*':
                                s = xmaxExpand (ms, s, p, ep);
                                break;

                            case '-':
                                s = xminExpand (ms, s, p, ep);
                                break;

                            default:
                                s++;
                                p = ep;
                                goto again;
                        }
                    }

                    break;
                }
            }
        }

        ms->matchDepth++;
        return s;
    }

    //==============================================================================
    void xpushOneCapture (XMatchState* ms, int i, const char* s, const char* e)
    {
        // With no captures, index 0 means the whole match from s to e. This lets "%1" in a gsub
        // replacement work for a pattern without parentheses.
        if (i >= ms->level)
        {
            if (i != 0)
                luaL_error (ms->L, "invalid capture index %%%d", i + 1);

            lua_pushlstring (ms->L, s, (size_t) (e - s));   // the whole match
            return;
        }

        const ptrdiff_t length = ms->capture[i].length;

        if (length == C_captureUnfinished)
            luaL_error (ms->L, "unfinished capture");

        if (length == C_capturePosition)
            lua_pushinteger (ms->L, (ms->capture[i].start - ms->sourceStart) + 1);
        else
            lua_pushlstring (ms->L, ms->capture[i].start, (size_t) length);
    }

    // Pushes the captures and returns their number. Without captures it pushes the whole match,
    // unless s is null: xfindOrMatch passes null for find, which has already pushed its positions.
    int xpushCaptures (XMatchState* ms, const char* s, const char* e)
    {
        const int count = (ms->level == 0 && s != nullptr) ? 1 : ms->level;
        luaL_checkstack (ms->L, count, "too many captures");

        for (int i = 0; i < count; i++)
            xpushOneCapture (ms, i, s, e);

        return count;
    }

    // Decides whether find may use the plain search. strpbrk stops at a zero byte, so the loop
    // goes on behind each one: for "a", zero, "%d" the first pass finds nothing and the second
    // finds '%'.
    bool xhasNoSpecials (const char* p, size_t length)
    {
        size_t upto = 0;

        do
        {
            if (std::strpbrk (p + upto, C_specials) != nullptr)
                return false;

            upto += std::strlen (p + upto) + 1;   // the pattern may hold zero bytes
        } while (upto <= length);

        return true;
    }

    void xprepareState (XMatchState* ms, lua_State* L, const char* functionName, const char* s, size_t ls, const char* p, size_t lp)
    {
        ms->L = L;
        ms->functionName = functionName;
        ms->steps = 0;
        ms->matchDepth = C_maxMatchDepth;
        ms->sourceStart = s;
        ms->sourceEnd = s + ls;
        ms->patternEnd = p + lp;
    }

    // Undoes what an earlier attempt left in level and matchDepth. The steps are kept on purpose:
    // many short attempts must add up to a look at the clock.
    void xrestartState (XMatchState* ms)
    {
        ms->level = 0;
        ms->matchDepth = C_maxMatchDepth;
    }

    // Turns a negative position into one counted from the start: with length 10, -3 becomes 8, and
    // -11 becomes 0, which xfindOrMatch raises to 1. The unsigned negation also handles the
    // smallest integer, whose negative does not fit in lua_Integer.
    lua_Integer xrelativePosition (lua_Integer position, size_t length)
    {
        if (position >= 0)
            return position;

        if (0u - (size_t) position > length)
            return 0;

        return (lua_Integer) length + position + 1;
    }

    /** A plain search that looks at the clock between candidates. */
    const char* xfindPlain (XMatchState* ms, const char* s1, size_t l1, const char* s2, size_t l2)
    {
        if (l2 == 0)
            return s1;

        if (l2 > l1)
            return nullptr;

        l2--;              // the first byte is found by memchr
        // With 10 subject bytes and 3 to find, l2 is now 2 and l1 becomes 8, the number of
        // possible starting places. It shrinks as candidates fail, so memcmp never reads past the
        // subject.
        l1 = l1 - l2;      // s2 cannot start after this
        const char* candidate;

        while (l1 > 0 && (candidate = static_cast<const char*> (std::memchr (s1, *s2, l1))) != nullptr)
        {
            xstep (ms, 1 + (unsigned) (l2 >> 6));
            candidate++;

            if (std::memcmp (candidate, s2 + 1, l2) == 0)
                return candidate - 1;

            l1 -= (size_t) (candidate - s1);
            s1 = candidate;
        }

        return nullptr;
    }

    // Shared by find and match. After clamping, start lies between 1 and the length plus 1, so an
    // empty match just behind the last character is possible; a later start gives nil.
    int xfindOrMatch (lua_State* L, bool find)
    {
        size_t ls, lp;
        const char* s = luaL_checklstring (L, 1, &ls);
        const char* p = luaL_checklstring (L, 2, &lp);
        lua_Integer start = xrelativePosition (luaL_optinteger (L, 3, 1), ls);
        XMatchState ms;
        xprepareState (&ms, L, find ? "string.find" : "string.match", s, ls, p, lp);

        if (start < 1)
        {
            start = 1;
        }
        else if (start > (lua_Integer) ls + 1)
        {
            lua_pushnil (L);
            return 1;
        }

        if (find && (lua_toboolean (L, 4) || xhasNoSpecials (p, lp)))
        {
            if (const char* found = xfindPlain (&ms, s + start - 1, ls - (size_t) start + 1, p, lp))
            {
                lua_pushinteger (L, (found - s) + 1);
                lua_pushinteger (L, (lua_Integer) ((found - s) + (ptrdiff_t) lp));
                return 2;
            }
        }
        else
        {
            const char* s1 = s + start - 1;
            const bool anchor = *p == '^';

            // xmatch does not treat '^' as an anchor, so it is removed here and the loop below
            // stops after one attempt.
            if (anchor)
            {
                p++;
                lp--;
            }

            xprepareState (&ms, L, ms.functionName, s, ls, p, lp);

            do
            {
                xrestartState (&ms);

                if (const char* end = xmatch (&ms, s1, p))
                {
                    if (find)
                    {
                        lua_pushinteger (L, (s1 - s) + 1);
                        // The offset just past the match equals the one-based position of its last
                        // character: "ll" in "hello" ends at offset 4, giving 3 and 4.
                        lua_pushinteger (L, end - s);
                        return xpushCaptures (&ms, nullptr, nullptr) + 2;
                    }

                    return xpushCaptures (&ms, s1, end);
                }
            } while (s1++ < ms.sourceEnd && ! anchor);
        }

        lua_pushnil (L);
        return 1;
    }

    int xfind (lua_State* L) { return xfindOrMatch (L, true); }
    int xmatchFunction (lua_State* L) { return xfindOrMatch (L, false); }

    //==============================================================================
    struct XGmatchState
    {
        const char* source;
        const char* pattern;
        const char* lastMatch;
        XMatchState ms;
    };

    // Looks for the next match from where the last one ended, and returns no values when there is
    // none, which ends a for loop. A leading '^' is not removed for gmatch, so xmatch takes it as
    // an ordinary character.
    int xgmatchNext (lua_State* L)
    {
        auto* gm = static_cast<XGmatchState*> (lua_touserdata (L, lua_upvalueindex (3)));
        gm->ms.L = L;   // the iterator may be called from another coroutine

        for (const char* source = gm->source; source <= gm->ms.sourceEnd; source++)
        {
            xrestartState (&gm->ms);
            const char* end = xmatch (&gm->ms, source, gm->pattern);

            // Refuses an empty match right behind the previous one. "%a*" on "abc" first ends at
            // offset 3; the empty match there has the same end and is skipped, so the text comes
            // out once.
            if (end != nullptr && end != gm->lastMatch)
            {
                gm->source = gm->lastMatch = end;
                return xpushCaptures (&gm->ms, source, end);
            }
        }

        return 0;
    }

    int xgmatch (lua_State* L)
    {
        size_t ls, lp;
        const char* s = luaL_checklstring (L, 1, &ls);
        const char* p = luaL_checklstring (L, 2, &lp);
        lua_settop (L, 2);   // the subject and pattern stay alive as upvalues
        // The state lives in a userdata because it must last between calls. It is pushed third,
        // which makes it the upvalue 3 that xgmatchNext reads.
        auto* gm = static_cast<XGmatchState*> (lua_newuserdata (L, sizeof (XGmatchState)));
        xprepareState (&gm->ms, L, "string.gmatch", s, ls, p, lp);
        gm->source = s;
        gm->pattern = p;
        gm->lastMatch = nullptr;
        lua_pushcclosure (L, &xgmatchNext, 3);
        return 1;
    }

    //==============================================================================
    void xaddReplacementText (XMatchState* ms, luaL_Buffer* b, const char* s, const char* e)
    {
        lua_State* L = ms->L;
        size_t length;
        const char* text = lua_tolstring (L, 3, &length);

        for (size_t i = 0; i < length; i++)
        {
            xstep (ms);

            if (text[i] != C_escape)
            {
                luaL_addchar (b, text[i]);
                continue;
            }

            // For a '%' at the very end this reaches the string's terminating zero, which is
            // neither a digit nor '%', so the error below is raised.
            i++;   // past the escape

            if (! std::isdigit (xbyte (text[i])))
            {
                if (text[i] != C_escape)
                    luaL_error (L, "invalid use of '%c' in replacement string", C_escape);

                luaL_addchar (b, text[i]);
            }
            else if (text[i] == '0')
            {
                luaL_addlstring (b, s, (size_t) (e - s));
            }
            else
            {
                xpushOneCapture (ms, text[i] - '1', s, e);
                // A position capture is an integer and needs converting. The original is then
                // removed, because luaL_addvalue takes the value on top and the buffer needs the
                // stack below it balanced.
                luaL_tolstring (L, -1, nullptr);
                lua_remove (L, -2);
                luaL_addvalue (b);
            }
        }
    }

    // Appends the replacement for one match. A function receives all captures, a table is looked
    // up by the first capture or the whole match, and a string or number is expanded as text.
    // False or nil from the first two keeps the matched text.
    void xaddReplacement (XMatchState* ms, luaL_Buffer* b, const char* s, const char* e, int replacementType)
    {
        lua_State* L = ms->L;

        switch (replacementType)
        {
            case LUA_TFUNCTION:
            {
                lua_pushvalue (L, 3);
                const int count = xpushCaptures (ms, s, e);
                lua_call (L, count, 1);
                break;
            }

            case LUA_TTABLE:
                xpushOneCapture (ms, 0, s, e);
                lua_gettable (L, 3);
                break;

            default:
                xaddReplacementText (ms, b, s, e);
                return;
        }

        if (! lua_toboolean (L, -1))
        {
            lua_pop (L, 1);
            lua_pushlstring (L, s, (size_t) (e - s));   // keep the original text
        }
        else if (! lua_isstring (L, -1))
        {
            luaL_error (L, "invalid replacement value (a %s)", luaL_typename (L, -1));
        }

        luaL_addvalue (b);
    }

    int xgsub (lua_State* L)
    {
        size_t sourceLength, lp;
        const char* source = luaL_checklstring (L, 1, &sourceLength);
        const char* p = luaL_checklstring (L, 2, &lp);
        const char* lastMatch = nullptr;
        const int replacementType = lua_type (L, 3);
        // By default there can be no more matches than places to start: an empty pattern on "abc"
        // matches 4 times, and with "-" as replacement gives "-a-b-c-".
        const lua_Integer most = luaL_optinteger (L, 4, (lua_Integer) sourceLength + 1);
        const bool anchor = *p == '^';
        lua_Integer count = 0;
        XMatchState ms;
        luaL_Buffer b;

        luaL_argcheck (L, replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING
                              || replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                       3, "string/function/table expected");
        luaL_buffinit (L, &b);

        if (anchor)
        {
            p++;
            lp--;
        }

        xprepareState (&ms, L, "string.gsub", source, sourceLength, p, lp);

        while (count < most)
        {
            xrestartState (&ms);
            const char* end = xmatch (&ms, source, p);

            if (end != nullptr && end != lastMatch)
            {
                count++;
                xaddReplacement (&ms, &b, source, end, replacementType);
                source = lastMatch = end;
            }
            else if (source < ms.sourceEnd)
            {
                // No new match starts here, so one character is copied and the search moves on.
                // This also guarantees progress after an empty match.
                luaL_addchar (&b, *source++);
            }
            else
            {
                break;
            }

            if (anchor)
                break;
        }

        // Copies what is left when the limit or an anchor ended the loop early; at the subject's
        // end this adds nothing.
        luaL_addlstring (&b, source, (size_t) (ms.sourceEnd - source));
        luaL_pushresult (&b);
        lua_pushinteger (L, count);
        return 2;
    }
}

using namespace XLuaBoundedPatternsDetail;

// Overwrites four fields of the existing string table and leaves its others alone. The string
// library must be open already, since the table is looked up by its global name.
void XLuaBoundedLibrary::XinstallPatternFunctions (lua_State* L)
{
    static const luaL_Reg functions[] = {
        { "find", &xfind }, { "match", &xmatchFunction }, { "gmatch", &xgmatch }, { "gsub", &xgsub }, { nullptr, nullptr } };

    lua_getglobal (L, LUA_STRLIBNAME);
    luaL_setfuncs (L, functions, 0);
    lua_pop (L, 1);
}

const char* XLuaBoundedLibrary::xgetPatternLoopName (lua_CFunction function) noexcept
{
    // find and match call nothing; the iterator of gmatch is made at its call, never wrapped.
    return function == &xgsub ? "string.gsub" : nullptr;
}
