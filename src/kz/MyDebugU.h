#pragma once

// The map checker: a singleton the map document calls to verify a map's
// structure in diagnostic runs.

#include <QString>

class TMindMap;

class TMindMapChecker {
public:
    // The singleton, created on first use. GUI thread only.
    static TMindMapChecker* Instance();
    // Frees the singleton; the next Instance creates a new one.
    static void ReleaseInstance();

    // Verifies aMindMap's structure; currently checks nothing.
    void CheckMindMap(TMindMap* aMindMap);

    TMindMapChecker(const TMindMapChecker&) = delete;
    TMindMapChecker& operator=(const TMindMapChecker&) = delete;
    ~TMindMapChecker();

private:
    // Only Instance creates the checker.
    TMindMapChecker() = default;
    // 0: the current instance; 1: create it when missing and return it; 2: forget
    // it. Any other request raises Exception "Illegal request %d in AccessInstance".
    static TMindMapChecker* AccessInstance(int aRequest);
};
