#ifndef QUENDREL_SCRATCHFOLDER_H
#define QUENDREL_SCRATCHFOLDER_H

#include <string>

// The folders of /tmp that the tests' processes make for their own use, each named for its
// user and its process (quendrel-test-UID-PID-...), so that those a killed process left the
// next one can clear. Nothing here needs the test framework: the frame benchmark's shipped
// tree is one too.

// Makes the build folder's tmp/ (QUENDREL_TEST_TMPDIR, compiled in) where it is missing
// (never a folder above it: those are the build's) and points TMPDIR and TEST_TMPDIR at it,
// for this process and whatever it starts, so that googletest's own files and those of the
// tools a test runs go there, never in the machine's temporary folders. False where it cannot
// be made; the line that says where and why went to stderr.
bool settleInBuildTmpFolder();

// The start of the name of every such folder of this user's.
std::string scratchTreePrefix();

// A new folder of /tmp for this process's own use (WHAT names it), named as its scratch trees
// are, so that should the process be killed the next one clears it; "" where none could be
// made. The caller removes it.
std::string scratchFolder(const std::string& what);

// Removes the tree, depth first, never following a link nor crossing into another file
// system, so that only what the tree itself holds goes; what cannot be removed stays.
void removeTree(const std::string& path);

// Removes from the folder the scratch trees (TempTree) of this user whose test process has
// gone, and nothing else: a test process ended by a signal leaves its trees behind. Run
// once by each test process as it starts (tests/support/TestMain.cpp), on /tmp.
void clearDeadScratchTrees(const std::string& folder);

#endif
