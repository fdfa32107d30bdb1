#ifndef QUENDREL_XMLTEXT_H
#define QUENDREL_XMLTEXT_H

// Documents the tests write as text.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <string>

// Parses a document held in a string (blank text between elements is dropped, as the game
// reads its files). The caller frees it with xmlFreeDoc; null if it does not parse.
inline xmlDocPtr parseXml(const std::string& text)
{
    return xmlReadMemory(text.c_str(), static_cast<int>(text.size()), "test.xml", nullptr,
                         XML_PARSE_NOBLANKS | XML_PARSE_NONET);
}

inline xmlNodePtr rootOf(xmlDocPtr doc)
{
    return doc ? xmlDocGetRootElement(doc) : nullptr;
}

// A parsed document that frees itself; root() is its root element. A text that does not
// parse ends the test process.
class XmlSnippet {
public:
    explicit XmlSnippet(const std::string& text) : document(parseXml(text))
    {
        if (!document) {
            std::abort();
        }
    }
    ~XmlSnippet() { xmlFreeDoc(document); }
    XmlSnippet(const XmlSnippet&) = delete;
    XmlSnippet& operator=(const XmlSnippet&) = delete;

    xmlDocPtr doc() const { return document; }
    xmlNodePtr root() const { return rootOf(document); }

private:
    xmlDocPtr document;
};

// Reads the object (anything with the game's load from a document and an element) from the
// root element of the document given as text.
template <class T> void loadFromXml(T& object, const std::string& text)
{
    const XmlSnippet snippet(text);
    object.load(snippet.doc(), snippet.root());
}

#endif
