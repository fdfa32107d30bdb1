#ifndef QUENDREL_READINGSUPPORT_H
#define QUENDREL_READINGSUPPORT_H

// Helpers for the tests of the level file's readers: documents from text, and a death test
// matcher for the exact line a reader logs before it ends the process.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "frame/Log.h"
#include "tests/support/XmlText.h"

// Sends the log to the error stream, where a death test sees it.
inline void logToConsole()
{
    Log::Instance()->setLogLevel(LOG_CONSOLE);
}

class LoggedLineMatcher : public testing::MatcherInterface<const std::string&> {
public:
    explicit LoggedLineMatcher(const std::string& line) : expected(line + "\n") {}
    bool MatchAndExplain(const std::string& output,
                         testing::MatchResultListener*) const override
    {
        // Found whole, and with no empty line left behind it.
        size_t at = output.compare(0, expected.size(), expected) == 0 ? 0 : std::string::npos;
        if (at == std::string::npos) {
            at = output.find("\n" + expected);
            at = at == std::string::npos ? at : at + 1;
        }
        return at != std::string::npos && output.compare(at + expected.size(), 1, "\n") != 0;
    }
    void DescribeTo(std::ostream* os) const override
    {
        *os << "has the logged line \"" << expected << "\"";
    }

private:
    std::string expected;
};

// Matches an error stream holding exactly this text as one logged line.
inline testing::Matcher<const std::string&> loggedLine(const std::string& line)
{
    return testing::MakeMatcher(new LoggedLineMatcher(line));
}

// Reads one object of type T from the root element of a document given as text, with the
// log on the error stream: the body of a death test for a reader.
template <class T> void readElementLoudly(const std::string& xml)
{
    logToConsole();
    const xmlDocPtr doc = parseXml(xml);
    T object;
    object.load(doc, rootOf(doc));
    xmlFreeDoc(doc);
}

#endif
