/*
 * Copies a section tree by value, with every nested vector and string copied.
 */
#include "show/records.hpp"

namespace kivo {

std::vector<Section> clone_sections(const std::vector<Section>& sections) { return sections; }

}  // namespace kivo
