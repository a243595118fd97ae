// Owning pointers for the cairo, pango and fontconfig objects of the
// drawing back end.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include "platform/openssl/ossl_ptr.h"

namespace platform::drawing {

// Gives g_object_unref, which takes an untyped pointer, the form of a function on T*, like the
// other release functions named below. It drops one reference, so an object that something else
// still holds, such as a layout's context, lives on after its pointer goes.
template <typename T>
void UnrefObject(T* object) {
  g_object_unref(object);
}

using SurfacePtr = OsslPtr<cairo_surface_t, cairo_surface_destroy>;
using CairoPtr = OsslPtr<cairo_t, cairo_destroy>;
using FontOptionsPtr = OsslPtr<cairo_font_options_t, cairo_font_options_destroy>;
using FcConfigPtr = OsslPtr<FcConfig, FcConfigDestroy>;
using FontMapPtr = OsslPtr<PangoFontMap, UnrefObject<PangoFontMap>>;
using PangoContextPtr = OsslPtr<PangoContext, UnrefObject<PangoContext>>;
using LayoutPtr = OsslPtr<PangoLayout, UnrefObject<PangoLayout>>;
using FontDescriptionPtr = OsslPtr<PangoFontDescription, pango_font_description_free>;

}  // namespace platform::drawing
