#include "FuzzDeath.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

// The hook that frame/Log.cpp calls in fuzz builds before it would end the process.
void quendrelFuzzDie(int status);

static bool inputRunning = false;
static unsigned inputNumber = 0;

// Every live block of the XML library and the input that allocated it (0: set-up).
static std::unordered_map<void*, unsigned>& liveXmlBlocks()
{
    static std::unordered_map<void*, unsigned>* const blocks =
        new std::unordered_map<void*, unsigned>();
    return *blocks;
}

static void* trackedMalloc(const size_t size)
{
    void* const block = std::malloc(size);
    if (block) {
        liveXmlBlocks()[block] = inputNumber;
    }
    return block;
}

static void* trackedRealloc(void* block, const size_t size)
{
    void* const moved = std::realloc(block, size);
    if (!moved) {
        return nullptr;
    }
    unsigned owner = inputNumber;
    if (block) {
        const auto found = liveXmlBlocks().find(block);
        if (found != liveXmlBlocks().end()) {
            owner = found->second;
            liveXmlBlocks().erase(found);
        }
    }
    liveXmlBlocks()[moved] = owner;
    return moved;
}

static void trackedFree(void* block)
{
    if (block) {
        liveXmlBlocks().erase(block);
    }
    std::free(block);
}

static char* trackedStrdup(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    char* const copy = static_cast<char*>(trackedMalloc(size));
    if (copy) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

void trackXmlMemory()
{
    xmlMemSetup(trackedFree, trackedMalloc, trackedRealloc, trackedStrdup);
}

void beginFuzzInput()
{
    inputNumber++;
    inputRunning = true;
}

void endFuzzInput()
{
    inputRunning = false;
}

void sweepDeadInput()
{
    // The library's record of its last error holds texts of this input: let the library
    // drop them itself so that it never frees them a second time.
    xmlResetLastError();
    std::unordered_map<void*, unsigned>& blocks = liveXmlBlocks();
    for (auto it = blocks.begin(); it != blocks.end();) {
        if (it->second == inputNumber) {
            std::free(it->first);
            it = blocks.erase(it);
        } else {
            ++it;
        }
    }
}

void quendrelFuzzDie(const int status)
{
    if (inputRunning) {
        throw FuzzDeath{status};
    }
}
