#[contracttype]
struct Marker;
