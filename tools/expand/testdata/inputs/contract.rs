//! Contract types for the counter example.
use crate::{Host, HostError};

/// A point on the plane.
#[contracttype]
#[derive(Clone, Debug)]
pub struct Point {
    pub y: i64,
    pub x: u32,
}

pub const ORIGIN: (u32, i64) = (0, 0);

pub mod shapes {
    use super::Point;

    #[velmora_builtin_sdk_macros::contracttype]
    pub enum Shape {
        Dot(Point),
        Empty,
    }

    mod inner {
        #[derive(Debug, ContractType, PartialEq)]
        pub struct Marker;
    }
}

pub struct Counter(u32);

#[contractimpl]
impl Counter {
    pub fn get(host: &Host) -> Result<u32, HostError> {
        Ok(0)
    }

    pub fn add(host: &Host, by: u32, times: u32) -> Result<u32, HostError> {
        Ok(by * times)
    }
}
