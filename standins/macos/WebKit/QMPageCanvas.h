// QMPageCanvas.h — inside the stand-in: what the HTML engine (litehtml) asks of the program
// that shows a page: fonts and text measured and drawn with cairo in the DejaVu faces the
// window renderer uses, backgrounds, borders, list marks and pictures painted with cairo, and
// the page's style sheets and pictures read from its own folder tree, within a budget.
#pragma once
#include <cairo.h>
#include <litehtml/litehtml.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm_web {

// What one page may read besides itself.
constexpr size_t kMaxStyleBytes = 256 * 1024;          // its style sheets together
constexpr long kMaxStyleSheets = 16;                   // style sheets it links or imports
constexpr size_t kMaxImageFileBytes = 8 * 1024 * 1024; // each picture's file
constexpr long kMaxImages = 64;                        // pictures
constexpr long long kMaxImagePixels = 16LL * 1024 * 1024;  // their pixels together
// The largest font a page gets, in pixels: a larger one is drawn at this size.
constexpr int kMaxFontPixels = 400;

class QMPageCanvas : public litehtml::document_container {
public:
    QMPageCanvas();
    ~QMPageCanvas();
    QMPageCanvas(const QMPageCanvas&) = delete;
    QMPageCanvas& operator=(const QMPageCanvas&) = delete;

    // The page's own path (references are resolved against it) and the real folder its files
    // must lie in; forgets the pictures and style sheets read for another page.
    void SetPage(const std::string& pagePath, const std::string& root);
    // The size of the view the page is laid out for.
    void SetViewSize(int width, int height);

    // document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override {}
    void set_base_url(const litehtml::tchar_t* base_url) override {}
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override {}
    void set_cursor(const litehtml::tchar_t* cursor) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct Font;
    struct Clip {
        litehtml::position box;
        litehtml::border_radiuses radius;
        bool validX, validY;
    };
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

    // The picture a reference names, read and decoded at its first use; null when it cannot be.
    cairo_surface_t* Image(const std::string& src, const std::string& base);
    void ApplyClips(cairo_t* cr) const;

    std::string mPagePath, mRoot;
    int mWidth = 0, mHeight = 0;
    std::vector<Clip> mClips;
    std::map<std::string, Surface> mImages;        // by the reference and its base
    long long mImagePixels = 0;
    size_t mStyleBytes = 0;
    long mStyleSheets = 0;
    cairo_surface_t* mMeasureSurface = nullptr;    // where fonts are made, as drawing makes them
    cairo_t* mMeasure = nullptr;
};

}  // namespace qm_web
