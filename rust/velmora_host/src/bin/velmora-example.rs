//! Calls the example's built-in contracts by name, as a host does, and prints
//! each call with its result or error.
//!
//! Run it with `cargo run --offline --bin velmora-example` from `rust/`.

use std::process::ExitCode;

use velmora_env_common::TryIntoVal;
use velmora_host::builtin_contracts::BuiltinContract;
use velmora_host::contracts::math::Math;
use velmora_host::contracts::payments::Payments;
use velmora_host::contracts::types::{Asset, Payment};
use velmora_host::{Host, HostError, Val};

/// One call of the walk-through, and whether it is meant to succeed.
struct Call<'a> {
    contract: (&'a str, &'a dyn BuiltinContract),
    func: &'a str,
    args: std::vec::Vec<Val>,
    succeeds: bool,
    note: &'a str,
}

fn main() -> ExitCode {
    match run() {
        Ok(true) => ExitCode::SUCCESS,
        Ok(false) => {
            eprintln!("some call did not end as expected");
            ExitCode::FAILURE
        }
        Err(e) => {
            eprintln!("could not set up the example: {e}");
            ExitCode::FAILURE
        }
    }
}

fn run() -> Result<bool, HostError> {
    let host = Host::new();
    let alice = host.symbol_new("alice")?;
    let usdc = Asset::Token(host.symbol_new("usdc")?);
    let payment = Payment {
        to: alice,
        amount: 2500,
        asset: usdc,
    };
    let payment_val: Val = payment.try_into_val(&host)?;
    let native_val: Val = Asset::Native.try_into_val(&host)?;
    let usdc_val: Val = usdc.try_into_val(&host)?;
    let partial = host.map_new(&[("to", alice.to_val()), ("amount", Val::from_u64(5))])?;

    println!("A Payment as a host value: {}", host.render(payment_val));
    println!("An Asset as a host value: {}\n", host.render(usdc_val));

    let math = ("math", &Math as &dyn BuiltinContract);
    let payments = ("payments", &Payments as &dyn BuiltinContract);
    let (u32v, i32v) = (Val::from_u32, Val::from_i32);
    let calls = [
        Call {
            contract: math,
            func: "version",
            args: vec![],
            succeeds: true,
            note: "no arguments",
        },
        Call {
            contract: math,
            func: "add",
            args: vec![u32v(2), u32v(40)],
            succeeds: true,
            note: "",
        },
        Call {
            contract: math,
            func: "clamp",
            args: vec![i32v(-7), i32v(0), i32v(10)],
            succeeds: true,
            note: "three arguments",
        },
        Call {
            contract: math,
            func: "add",
            args: vec![u32v(u32::MAX), u32v(1)],
            succeeds: false,
            note: "the contract's own error",
        },
        Call {
            contract: math,
            func: "mul",
            args: vec![u32v(6), u32v(7)],
            succeeds: false,
            note: "unknown function",
        },
        Call {
            contract: math,
            func: "add",
            args: vec![u32v(1)],
            succeeds: false,
            note: "too few arguments",
        },
        Call {
            contract: math,
            func: "version",
            args: vec![u32v(1)],
            succeeds: false,
            note: "too many arguments",
        },
        Call {
            contract: math,
            func: "add",
            args: vec![i32v(1), u32v(2)],
            succeeds: false,
            note: "an argument of the wrong kind",
        },
        Call {
            contract: payments,
            func: "fee",
            args: vec![payment_val],
            succeeds: true,
            note: "a struct argument",
        },
        Call {
            contract: payments,
            func: "split",
            args: vec![payment_val, u32v(4)],
            succeeds: true,
            note: "a struct result",
        },
        Call {
            contract: payments,
            func: "split",
            args: vec![payment_val, u32v(0)],
            succeeds: false,
            note: "",
        },
        Call {
            contract: payments,
            func: "asset_of",
            args: vec![payment_val],
            succeeds: true,
            note: "an enum result",
        },
        Call {
            contract: payments,
            func: "order",
            args: vec![usdc_val, native_val],
            succeeds: true,
            note: "variants sort by name",
        },
        Call {
            contract: payments,
            func: "fee",
            args: vec![partial.to_val()],
            succeeds: false,
            note: "a map without the asset key",
        },
        Call {
            contract: payments,
            func: "fee",
            args: vec![u32v(7)],
            succeeds: false,
            note: "not a map at all",
        },
    ];

    let mut as_expected = true;
    for call in &calls {
        let outcome = perform(&host, call);
        as_expected &= outcome.is_ok() == call.succeeds;
        print_call(&host, call, &outcome);
    }
    Ok(as_expected)
}

fn perform(host: &Host, call: &Call) -> Result<Val, HostError> {
    let func = host.symbol_new(call.func)?;
    call.contract.1.call(&func, host, &call.args)
}

fn print_call(host: &Host, call: &Call, outcome: &Result<Val, HostError>) {
    let args: std::vec::Vec<String> = call.args.iter().map(|v| host.render(*v)).collect();
    let shown = match outcome {
        Ok(val) => host.render(*val),
        Err(e) => format!("error: {}", host.render_error(e)),
    };
    let note = if call.note.is_empty() {
        String::new()
    } else {
        format!("    ({})", call.note)
    };
    println!(
        "{}.{}({}) -> {shown}{note}",
        call.contract.0,
        call.func,
        args.join(", ")
    );
}
