// The synthesised sound effects: oscillators, envelopes, filters and seeded noise.
#pragma once

#include <string>
#include <vector>

namespace skin {

// Makes the effect of that name (finished: normalised and faded); false for an unknown name.
bool SynthEffect(const std::string& name, std::vector<double>* out);

}  // namespace skin
