// Placeholder until the renderer lands.
namespace qjx::standin {}
