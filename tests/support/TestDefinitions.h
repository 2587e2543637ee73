#pragma once

/** The built-in definition libraries, loaded once per test process and shared by the tests that
    only read them (loading them costs a sanitized process most of a second).

    A fixture whose tests need the libraries as the program loads them calls useBuiltIn() in its
    SetUp and release() in its TearDown. A test that adds, removes or reloads definitions needs
    nothing more: release() finds the libraries changed and empties them, and the next
    useBuiltIn() loads them again. A test that changes a definition in place (a field of a loaded
    definition) calls markChanged() before it ends. Between test suites the libraries are emptied,
    so a suite whose fixture does not ask for them starts with empty libraries, as in a process of
    its own. */
namespace TestDefinitions
{
    /** Makes the built-in libraries current, loading them (with the user files of the application
        data folder, as the program does) unless this process loaded them already and no test
        changed them since; false when they do not load. Message thread only. */
    bool useBuiltIn();

    /** Keeps the libraries for the next test when they are still the shared built-in set, and
        empties them otherwise. */
    void release();

    /** The calling test changed a definition in place: the next useBuiltIn() loads afresh. */
    void markChanged();

    /** How many times this process loaded the built-in libraries (for tests of this helper). */
    int loadCount();
}
