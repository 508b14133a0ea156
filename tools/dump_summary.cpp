// dump-summary FILE: prints the parameter lists of a ValueDump result file
// with each parameter's number, name, raw value and converted value (or the
// reason why there is none), and a count of the outcomes. Parameters that
// are not readable are not requested and carry "error" as their value.
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace {

std::string childText(const pugi::xml_node& node, const char* name)
{
    return node.child(name).text().get();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: dump-summary RESULT.xml\n");
        return 2;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result loaded = document.load_file(argv[1]);
    if (!loaded) {
        std::fprintf(stderr, "dump-summary: cannot read %s: %s\n", argv[1], loaded.description());
        return 1;
    }
    const pugi::xml_node lists = document.document_element().child("paramlistlist");
    std::map<std::string, int> outcomes;
    int lists_seen = 0;
    for (const pugi::xml_node& list : lists.children("paramlistlistdesc")) {
        ++lists_seen;
        const pugi::xml_node params = list.child("paramlist");
        const auto count = std::distance(params.children("param").begin(), params.children("param").end());
        std::printf("%s (%ld parameters)\n", childText(list, "name").c_str(), static_cast<long>(count));
        std::printf("  %-8s %-4s %-24s %-12s %s\n", "nr", "acc", "name", "valueHex", "value");
        for (const pugi::xml_node& param : params.children("param")) {
            const std::string value = childText(param, "value");
            const std::string access = param.child("acl_mask").first_attribute().value();
            std::printf("  %-8s %-4s %-24s %-12s %s\n", childText(param, "nr").c_str(), access.c_str(),
                        childText(param, "name").c_str(), childText(param, "valueHex").c_str(), value.c_str());
            const bool is_reason = value == "error" || value == "Timeout" || value == "no access" ||
                                   value == "out of range" || value == "modified";
            if (access != "R" && access != "RW")
                ++outcomes["not readable"];
            else
                ++outcomes[is_reason ? value : "read"];
        }
    }
    int params_seen = 0;
    for (const auto& entry : outcomes)
        params_seen += entry.second;
    std::printf("\n%d lists, %d parameters:", lists_seen, params_seen);
    const char* separator = " ";
    for (const auto& [outcome, count] : outcomes) {
        std::printf("%s%d %s", separator, count, outcome.c_str());
        separator = ", ";
    }
    std::printf("\n");
    return 0;
}
