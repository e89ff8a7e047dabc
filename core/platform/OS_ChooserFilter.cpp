// OS_ChooserFilter.cpp — parsing the chooser filter text and testing a file against it.
#include "platform/OS_ChooserFilter.h"

#include <cctype>

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void OS_ChooserFilter::Parse(const char* text)
{
    suffixes.clear();
    types.clear();
    std::string all = text != nullptr ? text : "";
    size_t dollar = all.find('$');
    std::string row1 = all.substr(0, dollar);
    if (dollar != std::string::npos)
        types = all.substr(dollar + 1);
    size_t start = 0;
    while (start <= row1.size()) {
        size_t bar = row1.find('|', start);
        std::string suffix = row1.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        std::string cleaned;
        for (char c : suffix)
            if (c != '*')
                cleaned += c;
        if (!cleaned.empty())
            suffixes.push_back(Upper(cleaned));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
}

bool OS_ChooserFilter::SuffixMatches(const std::string& name) const
{
    std::string upper = Upper(name);
    for (const std::string& suffix : suffixes) {
        if (upper.size() >= suffix.size() && upper.compare(upper.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

bool OS_ChooserFilter::TypeMatches(unsigned int type) const
{
    if (types.find("????") != std::string::npos)
        return true;
    const char text[4] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                          static_cast<char>(type)};
    for (size_t at = 0; at + 4 <= types.size(); at += 4)
        if (types.compare(at, 4, text, 4) == 0)
            return true;
    return false;
}

bool OS_ChooserFilter::Shows(const std::string& name, unsigned int type, bool isFolder) const
{
    return isFolder || SuffixMatches(name) || TypeMatches(type);
}
