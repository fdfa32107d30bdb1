#ifndef QUENDREL_ILOADSAVE_H
#define QUENDREL_ILOADSAVE_H

#include <libxml/tree.h>

// Persistence of the game objects read from XML documents. Every operation does nothing
// unless a class overrides it. There is deliberately no virtual destructor here: classes
// that implement only this interface declare their own after these four operations.
class ILoadSave {
public:
    // folder carries its own trailing separator.
    virtual void load(const char* dir, const char* file);
    virtual void load(xmlDocPtr doc, xmlNodePtr node);
    virtual void save(const char* dir, const char* file);
    // Writes the object as a new child element of node.
    virtual void save(xmlDocPtr doc, xmlNodePtr node);

protected:
    ~ILoadSave() = default;
};

#endif
