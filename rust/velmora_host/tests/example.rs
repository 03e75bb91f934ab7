//! The README's main command: the example binary calls every contract
//! function and ends each call as its walk-through expects.

use std::process::Command;

#[test]
fn example_runs_and_every_call_ends_as_expected() {
    let output = Command::new(env!("CARGO_BIN_EXE_velmora-example"))
        .output()
        .expect("the example binary starts");
    let stdout = String::from_utf8_lossy(&output.stdout);
    assert!(
        output.status.success(),
        "{stdout}{}",
        String::from_utf8_lossy(&output.stderr)
    );
    for line in [
        "A Payment as a host value: {amount: 2500u64, asset: [Token, usdc], to: alice}",
        "math.add(2u32, 40u32) -> 42u32",
        "math.clamp(-7i32, 0i32, 10i32) -> 0i32",
        "math.mul(6u32, 7u32) -> error: Context, MissingValue: function does not exist [mul]",
        "math.add(1u32) -> error: Context, UnexpectedSize: wrong number of args to func [add]",
        "payments.split({amount: 2500u64, asset: [Token, usdc], to: alice}, 4u32) -> {amount: 625u64, asset: [Token, usdc], to: alice}",
        "payments.order([Token, usdc], [Native]) -> 1i32",
    ] {
        assert!(stdout.contains(line), "missing {line:?} in:\n{stdout}");
    }
}
