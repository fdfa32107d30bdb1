/*
 * Lets a fuzz build recover from a fatal reading error. Its own definitions of the XML library's
 * functions that make and free documents, XPath results, XPath contexts and attribute texts each
 * call the library's function through dlsym(RTLD_NEXT). Each records or forgets the object in one
 * of four maps that pair its address with the number of the input that made it. beginFuzzInput and
 * endFuzzInput bracket one input; inside that bracket quendrelFuzzDie throws FuzzDeath, and the
 * entry that catches it calls sweepDeadInput to free what that input still holds. trackXmlMemory
 * must run before the library's first use.
 */
#include "fuzz/FuzzDeath.h"

#include <dlfcn.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

// The hook that frame/Log.cpp calls in fuzz builds before it would end the process.
void quendrelFuzzDie(int status);

static bool inputRunning = false;
// Begins at 0 and gains one for each input. Objects made before the first input carry 0, and those
// made between inputs carry the last number begun, so a later input's sweep never matches them.
static unsigned inputNumber = 0;

// What the game holds of the XML library's making, each with the input that got it: only
// these are released after a death, through the library's own functions, so that nothing
// the library keeps for itself (catalogs, error records) is ever touched.
typedef std::unordered_map<void*, unsigned> Held;

static Held& heldDocuments()
{
    // Made with new and never deleted, so an exit-time free that reaches release never meets a
    // destroyed map.
    static Held* const held = new Held();
    return *held;
}

static Held& heldResults()
{
    static Held* const held = new Held();
    return *held;
}

static Held& heldContexts()
{
    static Held* const held = new Held();
    return *held;
}

static Held& heldTexts()
{
    static Held* const held = new Held();
    return *held;
}

static void hold(Held& held, void* object)
{
    if (object) {
        // An address the library reuses after a free is simply recorded again under the current
        // input.
        held[object] = inputNumber;
    }
}

static void release(Held& held, void* object)
{
    if (object) {
        // Erasing an address the map never held does nothing, so frees of unrecorded blocks pass
        // through.
        held.erase(object);
    }
}

// The library's own function of that name, behind the one defined here.
template <class Function>
static Function real(const char* name)
{
    // RTLD_NEXT skips this binary's own definition and finds the next one in load order, so the
    // wrapper never finds itself.
    void* const found = dlsym(RTLD_NEXT, name);
    if (!found) {
        std::fprintf(stderr, "no %s in the XML library\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

typedef xmlDocPtr (*ReadMemory)(const char*, int, const char*, const char*, int);
typedef xmlDocPtr (*NewDoc)(const xmlChar*);
typedef void (*FreeDoc)(xmlDocPtr);
typedef xmlXPathObjectPtr (*EvalExpression)(const xmlChar*, xmlXPathContextPtr);
typedef void (*FreeObject)(xmlXPathObjectPtr);
typedef xmlXPathContextPtr (*NewContext)(xmlDocPtr);
typedef void (*FreeContext)(xmlXPathContextPtr);
typedef xmlChar* (*GetProp)(const xmlNode*, const xmlChar*);

extern "C" xmlDocPtr xmlReadMemory(const char* buffer, int size, const char* url,
                                   const char* encoding, int options)
{
    // Looked up once, on the first call, and kept in a function-local static.
    static const ReadMemory next = real<ReadMemory>("xmlReadMemory");
    const xmlDocPtr doc = next(buffer, size, url, encoding, options);
    hold(heldDocuments(), doc);
    return doc;
}

extern "C" xmlDocPtr xmlNewDoc(const xmlChar* version)
{
    static const NewDoc next = real<NewDoc>("xmlNewDoc");
    const xmlDocPtr doc = next(version);
    hold(heldDocuments(), doc);
    return doc;
}

extern "C" void xmlFreeDoc(xmlDocPtr doc)
{
    static const FreeDoc next = real<FreeDoc>("xmlFreeDoc");
    release(heldDocuments(), doc);
    next(doc);
}

extern "C" xmlXPathObjectPtr xmlXPathEvalExpression(const xmlChar* expression,
                                                    xmlXPathContextPtr context)
{
    static const EvalExpression next = real<EvalExpression>("xmlXPathEvalExpression");
    const xmlXPathObjectPtr result = next(expression, context);
    hold(heldResults(), result);
    return result;
}

extern "C" void xmlXPathFreeObject(xmlXPathObjectPtr result)
{
    static const FreeObject next = real<FreeObject>("xmlXPathFreeObject");
    release(heldResults(), result);
    next(result);
}

extern "C" xmlXPathContextPtr xmlXPathNewContext(xmlDocPtr doc)
{
    static const NewContext next = real<NewContext>("xmlXPathNewContext");
    const xmlXPathContextPtr context = next(doc);
    hold(heldContexts(), context);
    return context;
}

extern "C" void xmlXPathFreeContext(xmlXPathContextPtr context)
{
    static const FreeContext next = real<FreeContext>("xmlXPathFreeContext");
    release(heldContexts(), context);
    next(context);
}

extern "C" xmlChar* xmlGetProp(const xmlNode* node, const xmlChar* name)
{
    static const GetProp next = real<GetProp>("xmlGetProp");
    xmlChar* const text = next(node, name);
    hold(heldTexts(), text);
    return text;
}

// The game frees attribute texts with xmlFree, which is the library's free function.
static void freeBlock(void* block)
{
    release(heldTexts(), block);
    std::free(block);
}

static char* duplicateBlock(const char* text)
{
    // Counts the terminator: "ab" gives a size of 3.
    const size_t size = std::strlen(text) + 1;
    char* const copy = static_cast<char*>(std::malloc(size));
    if (copy) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

void trackXmlMemory()
{
    // Only the free slot is watched; allocation, reallocation and duplication go to plain
    // functions that record nothing.
    xmlMemSetup(freeBlock, std::malloc, std::realloc, duplicateBlock);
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

// Everything of the held kind that this input got and still holds, released with free.
template <class Free>
static void releaseInput(Held& held, Free free)
{
    for (auto it = held.begin(); it != held.end();) {
        if (it->second == inputNumber) {
            void* const object = it->first;
            // The entry is erased, and the iterator moved on, before free runs, so the loop never
            // holds an iterator to an erased element.
            it = held.erase(it);
            free(object);
        } else {
            ++it;
        }
    }
}

void sweepDeadInput()
{
    // Results and contexts go before the documents, which go last. The library functions are
    // called through real rather than through the wrappers, because the entries are already
    // erased.
    releaseInput(heldResults(), [](void* result) {
        real<FreeObject>("xmlXPathFreeObject")(static_cast<xmlXPathObjectPtr>(result));
    });
    releaseInput(heldContexts(), [](void* context) {
        real<FreeContext>("xmlXPathFreeContext")(static_cast<xmlXPathContextPtr>(context));
    });
    // Matches how the texts were allocated: xmlMemSetup gave the library plain malloc.
    releaseInput(heldTexts(), [](void* text) { std::free(text); });
    releaseInput(heldDocuments(),
                 [](void* doc) { real<FreeDoc>("xmlFreeDoc")(static_cast<xmlDocPtr>(doc)); });
}

void quendrelFuzzDie(const int status)
{
    // Outside an input it returns, leaving the caller to end the process as usual.
    if (inputRunning) {
        throw FuzzDeath{status};
    }
}
