/*
 * Draws an Image control's picture into a drawing area, scaled with the form's layout. Update
 * keeps one reference to the loaded pixbuf, replaces it when the Picture changes and queues a
 * redraw for Picture and PictureLayout changes. OnDraw asks PlacePicture where the picture goes
 * inside the control, according to Center and Proportional, and paints it there.
 */
#include "forms/gtk/image_peer.h"

#include "forms/gtk/picture_placement.h"
#include "forms/gtk/pictures.h"

namespace forms::gtk {

ImagePeer::ImagePeer(FormPeer& form, Image& image)
    : ControlPeer(form, image, gtk_drawing_area_new()), image_(image) {
  Connect(Outer(), "draw", G_CALLBACK(OnDraw), this);
  // A drawing area to GTK; a picture to a screen reader.
  atk_object_set_role(gtk_widget_get_accessible(Outer()), ATK_ROLE_IMAGE);
  ApplyAll();
}

ImagePeer::~ImagePeer() {
  if (picture_ != nullptr) g_object_unref(picture_);
}

void ImagePeer::Update(Property property) {
  if (property == Property::Picture) {
    if (picture_ != nullptr) g_object_unref(picture_);
    // LoadPicture may give null; OnDraw then draws nothing.
    picture_ = LoadPicture(image_.Picture());
  }
  if (property == Property::Picture || property == Property::PictureLayout) {
    gtk_widget_queue_draw(Outer());
  }
}

gboolean ImagePeer::OnDraw(GtkWidget* /*area*/, cairo_t* cairo, gpointer self) {
  const auto* peer = static_cast<ImagePeer*>(self);
  if (peer->picture_ == nullptr) return FALSE;
  // The picture grows with the layout, as the control does.
  const LayoutScale scale = peer->form_.Scale();
  const int width = gdk_pixbuf_get_width(peer->picture_);
  const int height = gdk_pixbuf_get_height(peer->picture_);
  const int control_width = scale.Scaled(peer->image_.Width());
  const int control_height = scale.Scaled(peer->image_.Height());
  // PlacePicture works in screen pixels, so both the control and the picture's natural size are
  // scaled first: a 32×32 picture at factor 1.5 is passed as 48×48.
  const PictureRect rect =
      PlacePicture(control_width, control_height, scale.Scaled(width), scale.Scaled(height),
                   peer->image_.Center(), peer->image_.Proportional());
  if (rect.width <= 0 || rect.height <= 0) return FALSE;
  cairo_save(cairo);
  // The clip keeps a picture larger than the control from painting outside the control's scaled
  // bounds.
  cairo_rectangle(cairo, 0, 0, control_width, control_height);
  cairo_clip(cairo);
  cairo_translate(cairo, rect.left, rect.top);
  // The scale maps the pixbuf's own pixels onto rect: 32 source pixels into a rect 48 wide gives
  // 1.5.
  cairo_scale(cairo, static_cast<double>(rect.width) / width,
              static_cast<double>(rect.height) / height);
  gdk_cairo_set_source_pixbuf(cairo, peer->picture_, 0, 0);
  cairo_paint(cairo);
  cairo_restore(cairo);
  // FALSE lets other draw handlers run as well.
  return FALSE;
}

}  // namespace forms::gtk
