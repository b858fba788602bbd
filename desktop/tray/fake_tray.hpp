/*
 * Keeps tray icons as plain data in a map keyed by id. build() stores the options it is given and
 * the setters write later values into the same options, where a test can read them or call on_menu
 * and on_icon. Filling one of the optional error strings makes the matching call fail with that
 * text.
 */
#pragma once
// A tray host for tests: records what the shell asked of it, can fail on demand, and lets a test play
// clicks through the handlers it was built with.
#include <map>
#include <optional>

#include "desktop/tray/tray.hpp"

namespace tinkerly::desktop {

class FakeTrayIcon : public TrayIcon {
public:
    explicit FakeTrayIcon(TrayIconOptions options) : options(std::move(options)) {}
    std::string id() const override { return options.id; }
    std::expected<void, std::string> set_image(const RgbaImage& image) override {
        // A failed call changes neither the image nor the count, so the last good image stays
        // visible to the test.
        if (fail_set_image) return std::unexpected(*fail_set_image);
        options.image = image;
        ++image_updates;
        return {};
    }
    std::expected<void, std::string> set_menu(const TrayMenu& menu) override {
        if (fail_set_menu) return std::unexpected(*fail_set_menu);
        options.menu = menu;
        return {};
    }
    std::expected<void, std::string> set_tooltip(const std::string& tooltip) override {
        options.tooltip = tooltip;
        return {};
    }

    TrayIconOptions options;
    int image_updates = 0;
    std::optional<std::string> fail_set_image;
    std::optional<std::string> fail_set_menu;
};

class FakeTrayHost : public TrayHost {
public:
    TrayIcon* tray_by_id(std::string_view id) override {
        auto it = icons.find(std::string(id));
        return it == icons.end() ? nullptr : &it->second;
    }
    std::expected<TrayIcon*, std::string> build(TrayIconOptions options) override {
        // Counts attempts, including those that fail.
        ++builds;
        if (fail_build) return std::unexpected(*fail_build);
        std::string id = options.id;
        // A second build with the same id overwrites the icon in place: its counter and error
        // strings start afresh, while pointers to it stay valid.
        auto [it, inserted] = icons.insert_or_assign(id, FakeTrayIcon(std::move(options)));
        return &it->second;
    }
    FakeTrayIcon* icon(const std::string& id) {
        auto it = icons.find(id);
        return it == icons.end() ? nullptr : &it->second;
    }

    std::map<std::string, FakeTrayIcon> icons;
    int builds = 0;
    std::optional<std::string> fail_build;
};

}  // namespace tinkerly::desktop
