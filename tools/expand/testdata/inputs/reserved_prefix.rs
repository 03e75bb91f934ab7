// Edition 2018 reads `#a#b` as four tokens; 2021 reserves the prefix `a#`.
interpolate! { #a#b }

#[contracttype]
pub struct Marker;
