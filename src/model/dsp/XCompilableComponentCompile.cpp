/*
 * Runs the two steps of a design compile, sequencing and I/O-buffer assignment, and answers
 * whether a module can be reached downstream. XresetCompileState must come first, since the later
 * steps trust the flags it puts down. XcompileObject then gives hop counts from the sources
 * downstream, and XassignIOBuffer, called with rising hop levels, hands out buffers and returns
 * those whose readers are done. The walks share state through marks on modules, points and links,
 * and use explicit stacks instead of recursion. The two static pointers filled by the allocator
 * scope exist for one compile at a time.
 */
#include "model/dsp/XCompilableComponent.h"

#include "services/XLogger.h"

XUniqueAudioIOBufferID* XCompilableComponent::C_audioIOBufferSequencePtr = nullptr;
XUniqueLogicIOBufferID* XCompilableComponent::C_logicIOBufferSequencePtr = nullptr;

// Either pointer being set counts as a compile in progress. The early return leaves held false, so
// the refused scope's destructor does not clear the pointers of the scope that owns them.
XIOBufferAllocatorScope::XIOBufferAllocatorScope (XUniqueAudioIOBufferID* audio, XUniqueLogicIOBufferID* logic)
{
    if (XCompilableComponent::C_audioIOBufferSequencePtr != nullptr || XCompilableComponent::C_logicIOBufferSequencePtr != nullptr)
        return;

    XCompilableComponent::C_audioIOBufferSequencePtr = audio;
    XCompilableComponent::C_logicIOBufferSequencePtr = logic;
    held = true;
}

XIOBufferAllocatorScope::~XIOBufferAllocatorScope()
{
    XclearAllocators();
}

void XIOBufferAllocatorScope::XclearAllocators()
{
    if (! held)
        return;

    XCompilableComponent::C_audioIOBufferSequencePtr = nullptr;
    XCompilableComponent::C_logicIOBufferSequencePtr = nullptr;
}

//==============================================================================
XCompilableIO* XCompilableComponent::xinputPoint (int index) const
{
    // The declared count and the real list size can differ (XresetCompileState only logs that), so
    // both bound the index. A negative index or an entry that is no XCompilableIO also gives null,
    // which is why callers test the result.
    return (index < inputCount && juce::isPositiveAndBelow (index, inputPoints.size())) ? dynamic_cast<XCompilableIO*> (inputPoints[index]) : nullptr;
}

XCompilableIO* XCompilableComponent::xoutputPoint (int index) const
{
    return (index < outputCount && juce::isPositiveAndBelow (index, outputPoints.size())) ? dynamic_cast<XCompilableIO*> (outputPoints[index]) : nullptr;
}

bool XCompilableComponent::XresetCompileState (const char* className)
{
    // A negative hop count means "not sequenced yet"; real levels start at 1.
    hopCount = -1;
    maxInputHopCount = 0;
    inputHopCountKnown = compiled = readyForAssignment = inputBuffersReleased = false;

    const auto resetList = [className] (juce::Array<RUZ*>& list, int declared, const char* which)
    {
        // A wrong list size is reported but does not stop the reset; the entries that do exist are
        // still prepared.
        if (list.size() != declared)
            XLogger::Xlog (XLOG_ERROR, juce::String (className) + "::XcompileInitialization: " + which + " point array size invalid");

        for (auto* entry : list)
        {
            auto* point = dynamic_cast<XCompilableIO*> (entry);

            if (point == nullptr)
                continue;

            point->XresetCompileState();

            for (auto* links : { &point->outputLinks, &point->inOutSourceLinks })
            {
                for (auto* held : *links)
                {
                    auto* link = dynamic_cast<XCompilableLink*> (held);

                    if (link == nullptr)
                    {
                        XLogger::Xlog (XLOG_ERROR, "XCompilableIO::XcompileInitialization: Error initialize link object");
                        // Stops at once, so the points after this one keep the state of the
                        // previous compile. A caller that gets false must not go on to sequence
                        // the module.
                        return false;
                    }

                    link->linkReleased = true;
                }
            }
        }

        return true;
    };

    if (inputCount > 0)
    {
        if (! resetList (inputPoints, inputCount, "Input"))
            return false;
    }
    else
    {
        // With no inputs there is nothing to wait for: xfindInputHopCount returns at once with the
        // maximum of 0, and the module lands on hop level 1.
        inputHopCountKnown = true;
    }

    return outputCount <= 0 || resetList (outputPoints, outputCount, "Output");
}

// A successful result is kept in inputHopCountKnown and maxInputHopCount, so a module walked a
// second time keeps its hop count. A failure puts the flag down again, and the next attempt reads
// all inputs afresh. Unconnected inputs are ignored; a module with nothing connected gets 0, like
// a source.
bool XCompilableComponent::xfindInputHopCount()
{
    if (XisSource())
    {
        inputHopCountKnown = true;
        maxInputHopCount = 0;
        return true;
    }

    if (inputHopCountKnown)
        return true;

    maxInputHopCount = 0;
    inputHopCountKnown = true;

    for (int i = 0; i < inputCount; ++i)
    {
        auto* point = xinputPoint (i);

        if (point == nullptr || ! point->connected)
            continue;

        if (point->direction != 0)
        {
            XLogger::Xlog (XLOG_ERROR, "XCompilableIO::XgetInputHopCount: Invalid IO point behaviour!");
            inputHopCountKnown = false;
            return false;
        }

        // The module upstream has not been sequenced yet.
        if (point->hopCount < 0)
        {
            inputHopCountKnown = false;
            return false;
        }

        maxInputHopCount = juce::jmax (maxInputHopCount, point->hopCount);
    }

    return true;
}

// The mark goes up before anything downstream is asked, so here it says only that this module has
// its hop count. XSequencingWalk lowers it again when a destination could not be sequenced.
void XCompilableComponent::xtakeHopCount (juce::int32 hop)
{
    hopCount = hop;

    for (int i = 0; i < outputCount; ++i)
        if (auto* point = xoutputPoint (i); point != nullptr && point->connected)
            point->XsetOutputHopCount (hopCount);

    compiled = true;
}

bool XCompilableComponent::xsequenceOwnOutputs()
{
    if (! xfindInputHopCount())
        return false;

    // Connected inputs at hops 2 and 4 give a maximum of 4, so this module runs at hop 5, after
    // both of its sources.
    xtakeHopCount (maxInputHopCount + 1);
    return true;
}

//==============================================================================
/** The sequencing walk downstream, with its own stack of frames in place of nested calls, so
    that a long chain of modules costs no call depth. It takes the same steps in the same order
    as sequencing each destination inside its source's call would. */
class XSequencingWalk
{
public:
    /** Walks the destinations of a module that has just sequenced itself; its compiled mark. */
    static bool XwalkFromModule (XCompilableComponent& module)
    {
        XSequencingWalk walk;
        walk.frames.push_back ({ &module, nullptr, {} });
        walk.xrun();
        return module.compiled;
    }

    /** Walks the destinations of one output point with the caller's visited list. */
    static bool XwalkFromPoint (XCompilableIO& point, juce::Array<juce::uint16>& visited)
    {
        XSequencingWalk walk;
        Frame root { nullptr, &point, {} };
        root.externalVisited = &visited;
        walk.frames.push_back (root);
        walk.xrun();
        return point.destinationsCompiled;
    }

private:
    // One module whose destinations are being asked, in place of one nested call. The visited list
    // covers all output points of the module, so a destination fed by several links is asked once
    // per frame. Walks of a single point use the caller's list instead, which carries over between
    // calls.
    struct Frame
    {
        XCompilableComponent* module;      // null for a walk of one point
        XCompilableIO* onlyPoint;
        std::vector<juce::uint16> visited;
        juce::Array<juce::uint16>* externalVisited = nullptr;
        int nextPoint = 0;
        XCompilableIO* point = nullptr;    // the point whose links are being walked
        int nextLink = 0;
        bool onlyPointTaken = false;

        bool xtakeVisited (juce::uint16 id)
        {
            if (externalVisited != nullptr)
            {
                if (externalVisited->contains (id))
                    return false;

                externalVisited->add (id);
                return true;
            }

            if (std::find (visited.begin(), visited.end(), id) != visited.end())
                return false;

            visited.push_back (id);
            return true;
        }

        /** The next connected compilable output point of the module, or the one point. */
        XCompilableIO* xnextPoint()
        {
            if (module == nullptr)
            {
                if (onlyPointTaken)
                    return nullptr;

                onlyPointTaken = true;
                return onlyPoint;
            }

            while (nextPoint < module->outputCount)
                if (auto* p = module->xoutputPoint (nextPoint++); p != nullptr && p->connected)
                    return p;

            return nullptr;
        }
    };

    // Each round does one small step on the top frame: take in a finished child's result, choose
    // the next output point, or follow one link. Suppose A feeds C and then B, and B also feeds C.
    // A has hop 1; C is refused because its input from B has no hop count, B takes 2, and from B's
    // frame C takes 3. A's point was marked down by the first refusal, so A ends uncompiled
    // although all three have hop counts; a second XcompileObject on A finds both compiled and
    // returns true.
    void xrun()
    {
        bool returning = false;
        bool childResult = true;

        while (! frames.empty())
        {
            const size_t top = frames.size() - 1;

            if (returning)
            {
                returning = false;

                // The child was pushed while this frame was on one of its points, so point is
                // still the one that led to it.
                if (! childResult)
                    frames[top].point->destinationsCompiled = false;
            }

            if (frames[top].point == nullptr)
            {
                auto* next = frames[top].xnextPoint();

                if (next == nullptr)
                {
                    auto* finished = frames[top].module;
                    frames.pop_back();
                    returning = true;
                    // Only the bottom frame of a single-point walk has no module, and no frame is
                    // left to read its result.
                    childResult = finished != nullptr && finished->compiled;
                    continue;
                }

                // A point whose destinations are all sequenced has nothing more to ask.
                if (next->destinationsCompiled)
                    continue;

                // Assumed true and lowered by the first destination that fails. Points that stay
                // true are skipped when the module is walked again.
                next->destinationsCompiled = true;
                frames[top].point = next;
                frames[top].nextLink = 0;
            }

            // The reference is good only until the push_back at the end of the round, which may
            // move the frames; that is why each round looks the frame up again by index.
            auto& frame = frames[top];

            if (frame.nextLink >= frame.point->outputLinks.size())
            {
                // Lowering the mark lets a later XcompileObject retry this module. It also becomes
                // the child result for the frame below, so one waiting module marks the whole path
                // back to the start.
                if (! frame.point->destinationsCompiled && frame.module != nullptr)
                    frame.module->compiled = false;

                frame.point = nullptr;
                continue;
            }

            auto* link = dynamic_cast<XCompilableLink*> (frame.point->outputLinks[frame.nextLink++]);

            if (link == nullptr || ! frame.xtakeVisited (link->destinationComponentID))
                continue;

            auto* destination = dynamic_cast<XCompilableComponent*> (link->destinationComponent);

            if (destination == nullptr)
            {
                XLogger::Xlog (XLOG_ERROR, "XCompilableLink::XcompileDestinationObject: Non compilable destionation object");
                continue;
            }

            // Covers destinations already finished through another path. One whose mark was
            // lowered is not skipped, and its remaining points are walked again.
            if (destination->compiled)
                continue;

            if (! destination->xsequenceOwnOutputs())
            {
                // An input of the destination still lacks its hop count. The walk goes on with the
                // other links, since one of them may lead to the module that supplies it.
                frame.point->destinationsCompiled = false;
                continue;
            }

            frames.push_back ({ destination, nullptr, {} });
        }
    }

    std::vector<Frame> frames;
};

bool XCompilableComponent::XcompileObject()
{
    if (compiled)
        return true;

    // On a retry the input hop count is already known, so this only repeats the same hop count
    // before the walk resumes.
    if (! xsequenceOwnOutputs())
        return false;

    return XSequencingWalk::XwalkFromModule (*this);
}

bool XCompilableIO::XcompileDestinationObject (juce::Array<juce::uint16>& visited)
{
    if (destinationsCompiled)
        return true;

    return XSequencingWalk::XwalkFromPoint (*this, visited);
}

//==============================================================================
void XCompilableComponent::XassignIOBuffer (juce::int32 hop, juce::uint16& a, juce::uint16& b)
{
    if (hop != hopCount)
        return;

    if (! readyForAssignment)
    {
        XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::XassignIOBuffer: Module not ready for assignment");
        return;
    }

    // Connected inputs are left out because their buffer arrives over the link from the source's
    // output, assigned at a lower hop level.
    for (int i = 0; i < inputCount; ++i)
        if (auto* point = xinputPoint (i); point != nullptr && ! point->connected)
            point->XassignPointAndLinkIOBuffer (XgetEmptyInputIOBuffer (point->pointType, a, b));

    for (int i = 0; i < outputCount; ++i)
    {
        if (auto* point = xoutputPoint (i))
        {
            const auto buffer = point->connected ? XgetNextIOBuffer (point->pointType, a, b) : XgetEmptyOutputIOBuffer (point->pointType, a, b);
            point->XassignPointAndLinkIOBuffer (buffer);
            // Puts the module back in play for the release walk, which ends at modules that have
            // this flag up.
            inputBuffersReleased = false;
        }
    }

    // Must follow the output loop: the buffers this module reads go back only after its outputs
    // have theirs, so an output is not given a buffer that is still being read here.
    XreleaseAllInputPointIOBuffers();
}

void XCompilableComponent::XreleaseAllInputPointIOBuffers()
{
    // Each module releases its own share and names the modules upstream; they are released
    // after it, depth first, without nested calls.
    std::vector<XCompilableComponent*> pending { this };

    while (! pending.empty())
    {
        auto* module = pending.back();
        // Popped before the call, because the call appends the upstream modules to this same
        // vector.
        pending.pop_back();
        module->xreleaseOwnBuffers (pending);
    }
}

// Can run several times for one module, once for each reader that finishes. If A feeds B at hop 2
// and C at hop 3, B's release finds A's link to C still open and A keeps its buffer; C's release
// closes that link, A is asked again and the buffer goes back.
void XCompilableComponent::xreleaseOwnBuffers (std::vector<XCompilableComponent*>& upstream)
{
    if (inputBuffersReleased)
        return;

    inputBuffersReleased = true;

    for (int i = 0; i < outputCount; ++i)
    {
        auto* point = xoutputPoint (i);

        if (point == nullptr || ! point->connected || point->bufferReleased)
            continue;

        if (point->direction == 1)
        {
            bool stillRead = false;

            for (auto* entry : point->outputLinks)
                if (auto* link = dynamic_cast<XCompilableLink*> (entry); link != nullptr && ! link->linkReleased)
                    stillRead = true;

            if (stillRead)
            {
                // Keeps the module open for a later call from the remaining readers. Its inputs
                // are still released below, since its own outputs already have buffers.
                inputBuffersReleased = false;
                continue;
            }
        }
        else
        {
            XLogger::Xlog (XLOG_ERROR, "XCompilableIO::XisAllOutputLinkReleased: Invalid IO point behaviour!");
        }

        XreleaseIOBuffer (point->pointType, point->bufferID);
        // Stops a later call from giving the same buffer back twice.
        point->bufferReleased = true;
    }

    std::vector<XCompilableComponent*> sources;

    for (int i = 0; i < inputCount; ++i)
    {
        auto* point = xinputPoint (i);

        if (point == nullptr || ! point->connected)
            continue;

        // Only marked, not handed to XreleaseIOBuffer: the buffer belongs to the source's output,
        // which returns it once all its links are released.
        point->bufferReleased = true;

        if (point->direction != 0)
            continue;

        if (auto* link = dynamic_cast<XCompilableLink*> (point->inputLink))
        {
            link->linkReleased = true;

            if (auto* source = dynamic_cast<XCompilableComponent*> (link->sourceComponent))
                sources.push_back (source);
        }
    }

    // Reversed onto the stack, so the first input's source is released first.
    upstream.insert (upstream.end(), sources.rbegin(), sources.rend());
}

//==============================================================================
bool XCompilableComponent::XcheckLinkLoop (XComponent* target, bool flag, unsigned int passMark)
{
    // The pass mark must differ from that of earlier checks, and from 0, the value a module starts
    // with; otherwise modules would count as already walked and a loop would go unnoticed.
    std::vector<XCompilableComponent*> pending { this };

    while (! pending.empty())
    {
        auto* module = pending.back();
        // The test against this lets such a module use this walk for itself without calling itself
        // again.
        pending.pop_back();

        // A module that may close a loop answers for itself (and stops the walk).
        if (module != this && ! module->xlinkLoopWalksThrough())
        {
            if (! module->XcheckLinkLoop (target, flag, passMark))
                return false;

            continue;
        }

        if (module->linkLoopMark == passMark)
            continue;

        module->linkLoopMark = passMark;

        // Also true for the starting module, so linking a module to itself counts as a loop.
        if (module == target)
            return false;

        std::vector<XCompilableComponent*> next;

        for (auto* point : module->outputPoints)
        {
            if (point == nullptr || point->direction != 1)
                continue;

            for (auto* link : point->outputLinks)
            {
                auto* plain = dynamic_cast<XLink*> (link);
                auto* destination = plain != nullptr ? dynamic_cast<XConnectivityComponent*> (plain->destinationComponent) : nullptr;

                if (destination == nullptr)
                    continue;

                if (auto* compilable = dynamic_cast<XCompilableComponent*> (destination))
                    next.push_back (compilable);
                else if (! destination->XcheckLinkLoop (target, flag, passMark))
                    return false;
            }
        }

        // Reversed so that the first link's destination is on top and is walked first.
        pending.insert (pending.end(), next.rbegin(), next.rend());
    }

    return true;
}
