/*
 * Fixed inputs for the signature tests: one package text, two public keys and six signatures over
 * that text. The keys go to parse_public_key and the signatures to verify_signature just as they
 * stand, still in their outer base64 layer, because undoing that layer is part of what is tested.
 * Adjacent literals join into one string with no line break between them, so the split points
 * carry no meaning. As the secret keys are gone, a further signature for key A or B cannot be
 * made: a new case needs a new key pair and its own signatures.
 */
#pragma once
// Throwaway minisign keys and signatures made with the minisign tool for the tests (secret keys discarded).
// The package is the text kPackage; comments: "timestamp:1700000000<TAB>file:pkg.exe<TAB>version:X".
#include <string_view>

namespace tinkerly::update::test_vectors {

// The signatures cover exactly these 29 bytes, the final newline included and the literal's
// terminating zero left out. Changing a single character makes the "prehashed" and "legacy" rows
// fail with "the package signature does not verify", and the rows about comments and versions stop
// at that message too, before reaching the check they are meant for. The rows with the wrong key
// would not notice, since the key id is compared before the data is looked at. The tampered
// package in the tests is this text with one "x" added, 30 bytes.
inline constexpr std::string_view kPackage = "tinkerly setup package bytes\n";
// key A
inline constexpr std::string_view k_a_pub =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNjg5NzczNTZBRUZCRTJFNgpSV1RtNHZ1dVZuT1hhRWZCM2lQ"
    "Y2paYmVld2NJdG1DTEVQLzBIR0xCVm41MTVlRit1ckJsY3ZQMAo=";
// key B
inline constexpr std::string_view k_b_pub =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMUVDMTk5M0M2NTI2RDM2MQpSV1JoMHlabFBKbkJIclhENVoz"
    "bVZWc3p5NU42YlIzOWVSMGQ2Z3hsUjJ1dnRKMnFZRklLbUxobAo=";
// key A, prehashed, version 1.0.0
inline constexpr std::string_view k_v100_sig =
    "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUlVUbTR2dXVWbk9YYUtpS0lZRDFr"
    "RUlHT0JpeDhRUWtxcmpsRVVzQ2srVDRwUXd1dmh5bDRpZ3g3TDRLdjAxU3ZoaFJFWVkxc011d0xsTk1kZk1QWXZhQVFjREFLNVdk"
    "eXdjPQp0cnVzdGVkIGNvbW1lbnQ6IHRpbWVzdGFtcDoxNzAwMDAwMDAwCWZpbGU6cGtnLmV4ZQl2ZXJzaW9uOjEuMC4wCm1XbnZy"
    "WmVycFpsZEpoU3ZmM1E5VjZGd3BSdzRjak9XYmhscXkwYWF1SE8vNmpSMXdocUtpOVJiWmg5WGhxUTUxNk00QXc3WHlDeTNtSU9s"
    "WDF3YkNnPT0K";
// key A, no version in the comment
inline constexpr std::string_view k_nover_sig =
    "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUlVUbTR2dXVWbk9YYUtpS0lZRDFr"
    "RUlHT0JpeDhRUWtxcmpsRVVzQ2srVDRwUXd1dmh5bDRpZ3g3TDRLdjAxU3ZoaFJFWVkxc011d0xsTk1kZk1QWXZhQVFjREFLNVdk"
    "eXdjPQp0cnVzdGVkIGNvbW1lbnQ6IHRpbWVzdGFtcDoxNzAwMDAwMDAwCWZpbGU6cGtnLmV4ZQoyUWlLT1hZazlCZ29sRW1jWnVE"
    "bk5Vc2svY0Y3T0M3YkxLV2UzVVZVOFNXK0h3OG96SEQ0aFJzMkRYQWh6dGlFa1h3QWl3bWNlRG12RTlENGhadXpBUT09Cg==";
// key A, version 0.8.0
inline constexpr std::string_view k_v080_sig =
    "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUlVUbTR2dXVWbk9YYUtpS0lZRDFr"
    "RUlHT0JpeDhRUWtxcmpsRVVzQ2srVDRwUXd1dmh5bDRpZ3g3TDRLdjAxU3ZoaFJFWVkxc011d0xsTk1kZk1QWXZhQVFjREFLNVdk"
    "eXdjPQp0cnVzdGVkIGNvbW1lbnQ6IHRpbWVzdGFtcDoxNzAwMDAwMDAwCWZpbGU6cGtnLmV4ZQl2ZXJzaW9uOjAuOC4wCjl5N3Rs"
    "UlppQUxiUWx2OVYxTlVkMXA1K0ZNaHUrRG91VmNmMjRPSzZ1YjQrSmxsTnZQNmRmRCtlWTk4RlRwNUxETWo1cWEwY0R0R21acXpN"
    "QzhsV0FnPT0K";
// key B, version 1.0.0
inline constexpr std::string_view k_keyb_sig =
    "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUlVSaDB5WmxQSm5CSHFrWDk5Zlp3"
    "MWhCeVd4UGZsYkY5UHJ2UUF2c2Rna1puVjFsQ1JFZVN5NFR0SjhwS2tvYndyTWFobWJLbEdXVUNvWlphL1JGeTRTV1ZpWGk4cjJN"
    "cEFRPQp0cnVzdGVkIGNvbW1lbnQ6IHRpbWVzdGFtcDoxNzAwMDAwMDAwCWZpbGU6cGtnLmV4ZQl2ZXJzaW9uOjEuMC4wCnp1U1gz"
    "dytiZ2t6c3hSVE5VTmIxQjFtUkh3aTdHdndtbzgvUThoKzBCSVBqblNCSGJkWE9iZ25Hck0wMEtPVTczK2d5VlpKcGtQR1BEVmR4"
    "VlJxOUNnPT0K";
// key A, legacy (not prehashed), version 1.0.0
inline constexpr std::string_view k_legacy_sig =
    "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUldUbTR2dXVWbk9YYUlqb29CRVdX"
    "T2hEbyt0akRvOGRNUll3NWtRemVzWTFGSUM2QUNxQ0VIalF3YnlTenJzQmtXRGowQXNlQUFZZGp5K3VMR3ZXMGx2cEhJNFVMd0My"
    "OGdVPQp0cnVzdGVkIGNvbW1lbnQ6IHRpbWVzdGFtcDoxNzAwMDAwMDAwCWZpbGU6cGtnLmV4ZQl2ZXJzaW9uOjEuMC4wCm9nRmdI"
    "eWtkWHJOMXI1bjdUV0crblhSY05SVkRqajhSMFppQWhYWElFc1Y3ZDlmcE5xSlBlOTF2UVV2bzg0RUMxbE9IMmhncDlrcmJENkFV"
    "aE1UZURnPT0K";
// key A, version 1.0.0 with the trusted comment edited to say 2.0.0 afterwards
inline constexpr std::string_view k_forged_sig =
    "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUlVUbTR2dXVWbk9YYUtpS0lZRDFr"
    "RUlHT0JpeDhRUWtxcmpsRVVzQ2srVDRwUXd1dmh5bDRpZ3g3TDRLdjAxU3ZoaFJFWVkxc011d0xsTk1kZk1QWXZhQVFjREFLNVdk"
    "eXdjPQp0cnVzdGVkIGNvbW1lbnQ6IHRpbWVzdGFtcDoxNzAwMDAwMDAwCWZpbGU6cGtnLmV4ZQl2ZXJzaW9uOjIuMC4wCm1XbnZy"
    "WmVycFpsZEpoU3ZmM1E5VjZGd3BSdzRjak9XYmhscXkwYWF1SE8vNmpSMXdocUtpOVJiWmg5WGhxUTUxNk00QXc3WHlDeTNtSU9s"
    "WDF3YkNnPT0K";

}  // namespace tinkerly::update::test_vectors
