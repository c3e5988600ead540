// Another namespace's function of the same name, and a method of a class.
namespace other {
void DrawMarker(int colour) { (void)colour; }
}  // namespace other

struct Canvas {
  void ShowPath(const char*);
};
void Canvas::ShowPath(const char*) {}
