// speech-test-model FILE [tiny|base] [zero|ends|random]: writes a generated whisper.cpp model
// (see test_model.hpp).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/speech/test_model.hpp"

// Exit codes: 2 for a wrong number of arguments, 1 when writing the model throws, 0 on success.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: speech-test-model FILE [tiny|base] [zero|ends|random]\n");
        return 2;
    }
    // Omitted arguments mean tiny and zero. Unknown words are not rejected but fall back to the
    // same defaults, so "Base" writes the tiny model and "end" gives zero weights.
    std::string size = argc > 2 ? argv[2] : "tiny";
    std::string kind = argc > 3 ? argv[3] : "zero";
    using tinkerly::speech::Weights;
    Weights weights = kind == "ends" ? Weights::ends_at_once : kind == "random" ? Weights::random : Weights::zero;
    try {
        tinkerly::speech::write_test_model(argv[1], size == "base" ? tinkerly::speech::kBaseModel
                                                                  : tinkerly::speech::kTinyModel, weights);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "speech-test-model: %s\n", e.what());
        return 1;
    }
    return 0;
}
